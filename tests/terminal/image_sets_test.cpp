// Which images the QUILDO_DISKS_x variables name, which of them answers a
// disk prompt, and how the front end finds the prompt's label and drive on
// the screen or in redirected output.
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "native/image_drives.h"
#include "platform/sim/fat_image.h"

namespace fs = std::filesystem;

namespace {

// The screen as rows of width columns, each line padded to a row; a line
// longer than a row goes on in the next, as the console wraps it.
std::string screen_of(const std::vector<std::string> &lines,
                      std::size_t columns) {
  std::string screen;
  for (const std::string &line : lines) {
    std::size_t rows = line.empty() ? 1 : (line.size() + columns - 1) / columns;
    screen += line + std::string(rows * columns - line.size(), ' ');
  }
  return screen;
}

TEST(DiskPrompt, LabelAndDriveOfTheLastPrompt) {
  struct Row {
    const char *case_;
    std::string text;
    std::size_t columns;
    bool found;
    const char *label;
    char drive;
  };
  const std::string p1 = "Insert DISK1 in Drive B: and Press a key when ready.";
  const std::string p2 = "Insert Disk 2 in Drive a:\\SAVE\\ and Press a key "
                         "when ready.";
  const Row rows[] = {
      {"one prompt", screen_of({p1, "<ESC> Quits."}, 80), 80, true, "DISK1",
       'B'},
      {"the last of two",
       screen_of({p1, "<ESC> Quits.", "    Copying B:X  to D:\\", "", p2,
                  "<ESC> Quits."},
                 80),
       80, true, "Disk 2", 'A'},
      {"wrapped on a narrow screen", screen_of({p2, "<ESC> Quits."}, 40), 40,
       true, "Disk 2", 'A'},
      {"an empty label",
       screen_of({"Insert  in Drive B: and Press a key when ready."}, 80), 80,
       true, "", 'B'},
      {"a label that holds the drive words",
       screen_of({"Insert X in Drive Y in Drive B: and Press a key when "
                  "ready."},
                 80),
       80, true, "X in Drive Y", 'B'},
      {"a source without a drive",
       screen_of({"Insert DISK1 in Drive \\SAVE\\ and Press a key when "
                  "ready."},
                 80),
       80, true, "DISK1", 0},
      {"no prompt", screen_of({"    Copying B:X  to D:\\"}, 80), 80, false, "",
       0},
      {"the words inside a row",
       screen_of({"  Insert DISK1 in Drive B: and Press a key when ready."},
                 80),
       80, false, "", 0},
      {"redirected lines", "\r\n" + p1 + "\r\n<ESC> Quits.\r\n", 0, true,
       "DISK1", 'B'},
      {"redirected, the words inside a line", "x" + p1 + "\r\n", 0, false, "",
       0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    std::string label = "?";
    char drive = '?';
    EXPECT_EQ(terminal::last_prompt_in(r.text, r.columns, &label, &drive),
              r.found);
    if (r.found) {
      EXPECT_EQ(label, r.label);
      EXPECT_EQ(drive, r.drive);
    }
  }
}

terminal::DiskImage image(const char *file, const char *volume_label) {
  auto i = std::make_shared<sim::FatImage>();
  i->label = volume_label;
  return {file, i};
}

TEST(DiskPrompt, ImageForEachPrompt) {
  const std::vector<terminal::DiskImage> set = {
      image("/i/first.img", "BACKUP 1"), image("/i/DISK2.IMA", ""),
      image("/i/third.dsk", "DISK1"), image("/i/x.y.img", "")};
  struct Row {
    const char *label;
    std::size_t prompt, image;
  };
  constexpr Row rows[] = {
      {"DISK2", 1, 1},    // the file name without extension
      {"disk2", 3, 1},    // in any case
      {"backup 1", 4, 0}, // the volume label
      {"DISK1", 1, 2},    // the volume label of a later image
      {"x.y", 1, 3},      // only the last extension goes
      {"OTHER", 2, 1},    // none by name: the n-th for the n-th prompt
      {"", 1, 0},         // an empty label is no volume label
      {"OTHER", 5, 4},    // the set is used up: no change
      {"DISK2.IMA", 1, 0},
  };
  for (const Row &r : rows)
    EXPECT_EQ(terminal::image_for_prompt(set, r.label, r.prompt), r.image)
        << r.label << " at prompt " << r.prompt;
}

struct Files : ::testing::Test {
  fs::path root =
      fs::temp_directory_path() / ("quildo-sets-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(root / "set");
    fs::create_directories(root / "empty");
    for (const char *name : {"b.img", "A.IMG", "c.dsk", ".hidden"})
      std::ofstream(root / "set" / name) << "x";
    fs::create_directories(root / "set" / "sub");
  }
  void TearDown() override { fs::remove_all(root); }
  std::string at(const char *name) const { return (root / name).string(); }
};

TEST_F(Files, WhatTheVariablesName) {
  std::map<char, fs::path> drive_files = {{'E', at("set/c.dsk")}};
  struct Row {
    std::vector<std::string> environment;
    std::map<char, std::vector<std::string>> files;
    std::string fault;
  };
  const Row rows[] = {
      {{"QUILDO_DISKS_B=" + at("set")},
       {{'B', {"set/A.IMG", "set/b.img", "set/c.dsk"}}, {'E', {"set/c.dsk"}}},
       ""},
      {{"QUILDO_DISKS_a=" + at("set/c.dsk") + ":" + at("set/A.IMG")},
       {{'A', {"set/c.dsk", "set/A.IMG"}}, {'E', {"set/c.dsk"}}},
       ""},
      {{"QUILDO_DISKS_E=" + at("set/b.img")}, {{'E', {"set/b.img"}}}, ""},
      {{"QUILDO_DISKS_B=" + at("empty")},
       {},
       "QUILDO_DISKS_B: " + at("empty") + ": a folder without image files"},
      {{"QUILDO_DISKS_B=" + at("set/b.img") + ":" + at("gone.img")},
       {},
       "QUILDO_DISKS_B: " + at("gone.img") + ": no such image file"},
      {{"QUILDO_DISKS_B=" + at("set/b.img") + "::" + at("set/A.IMG")},
       {},
       "QUILDO_DISKS_B: \"" + at("set/b.img") + "::" + at("set/A.IMG") +
           "\": an empty file name in the list"},
      {{"QUILDO_DISKS_B="},
       {},
       "QUILDO_DISKS_B: \"\": an empty file name in the list"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.environment[0]);
    std::map<char, std::vector<fs::path>> files;
    EXPECT_EQ(terminal::image_files_of(r.environment, drive_files, &files),
              r.fault);
    if (!r.fault.empty())
      continue;
    std::map<char, std::vector<fs::path>> expected;
    for (const auto &[drive, names] : r.files)
      for (const std::string &name : names)
        expected[drive].push_back(root / name);
    EXPECT_EQ(files, expected);
  }
}

TEST_F(Files, AnInvalidImageIsNamedWithItsFault) {
  terminal::ImageSets sets;
  EXPECT_EQ(terminal::load_images({{'B', {root / "set" / "b.img"}}}, &sets),
            at("set/b.img") + ": truncated: 1 bytes, less than a boot sector");
}

} // namespace
