// Which images the QUILDO_DISKS_x variables name, which of them answers
// each disk prompt of a run, and the disk labels a QUILDO.CFG gives.
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "native/drives/image_drives.h"
#include "platform/sim/drives/fat_image.h"
#include "support/disk_image.h"

namespace fs = std::filesystem;

namespace {

native::DiskImage image(const char *file, const char *volume_label) {
  return {file, volume_label};
}

// The images each prompt of a run gets: by file name, then by volume
// label, then the next of those that no line of the catalogue names.
TEST(DiskPrompt, ImageForEachPrompt) {
  const std::vector<native::DiskImage> set = {
      image("/i/first.img", "BACKUP 1"), image("/i/DISK2.IMA", ""),
      image("/i/third.dsk", "DISK1"), image("/i/x.y.img", ""),
      image("/i/zz.img", "DISK2")};
  struct Row {
    const char *case_;
    std::vector<std::string> catalogue; // every label of the run
    std::vector<std::string> prompts;   // the labels asked for, in turn
    std::vector<std::size_t> images;    // 5: the drive keeps its image
    std::vector<bool> named;
  };
  const Row rows[] = {
      {"by file name, in any case",
       {"DISK2", "disk2"},
       {"DISK2", "disk2"},
       {1, 1},
       {true, true}},
      {"a file name wins over a volume label",
       {"DISK2"},
       {"DISK2"},
       {1},
       {true}},
      {"by volume label",
       {"backup 1", "DISK1"},
       {"backup 1", "DISK1"},
       {0, 2},
       {true, true}},
      {"only the last extension goes", {"x.y"}, {"x.y"}, {3}, {true}},
      {"an empty label is no volume label", {""}, {""}, {0}, {false}},
      {"unnamed prompts take the images no label names, in order",
       {"MON1", "DISK1", "MON3", "DISK2"},
       {"MON1", "DISK1", "MON3", "DISK2"},
       {0, 2, 3, 1},
       {false, true, false, true}},
      {"an image another prompt names is not taken",
       {"A", "DISK1", "B"},
       {"A", "B", "C"},
       {0, 1, 3},
       {false, false, false}},
      {"none left: the drive keeps its image",
       {"A", "B", "C", "D", "E", "F"},
       {"A", "B", "C", "D", "E", "F"},
       {0, 1, 2, 3, 4, 5},
       {false, false, false, false, false, false}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    native::ImageChoice c{set, {}, 0};
    native::name_images(c, r.catalogue);
    for (std::size_t i = 0; i < r.prompts.size(); ++i) {
      bool named = !r.named[i];
      EXPECT_EQ(native::image_for_prompt(c, r.prompts[i], &named), r.images[i])
          << r.prompts[i];
      EXPECT_EQ(named, r.named[i]) << r.prompts[i];
    }
  }
}

struct Files : ::testing::Test {
  fs::path root =
      fs::temp_directory_path() / ("quildo-sets-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(root / "set");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "notimg");
    for (const char *name : {"b.img", "A.IMG", "c.dsk", ".hidden"})
      disk_image::build(root / "set" / name, "360", "", {});
    // What a folder of images holds besides them.
    std::ofstream(root / "set" / "README.TXT") << "the images of my backup";
    std::ofstream(root / "notimg" / "SHA256SUMS") << "0123 b.img";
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
      {{"QUILDO_DISKS_B=" + at("notimg")},
       {},
       "QUILDO_DISKS_B: " + at("notimg") + ": a folder without image files"},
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
    std::vector<std::string> notes;
    EXPECT_EQ(
        native::image_files_of(r.environment, drive_files, &files, &notes),
        r.fault);
    // A file of a folder that is no image is passed over with a note; a
    // file named in a list is checked later, strictly.
    std::vector<std::string> passed_over;
    for (const std::string &note : notes)
      passed_over.push_back(note.substr(0, note.find(": passed over")));
    if (r.environment[0] == "QUILDO_DISKS_B=" + at("set"))
      EXPECT_EQ(passed_over, std::vector<std::string>{at("set/README.TXT")});
    else if (r.environment[0] == "QUILDO_DISKS_B=" + at("notimg"))
      EXPECT_EQ(passed_over, std::vector<std::string>{at("notimg/SHA256SUMS")});
    else
      EXPECT_TRUE(passed_over.empty());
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
  native::ImageSets sets;
  EXPECT_EQ(native::load_images({{'B', {root / "set" / "README.TXT"}}}, &sets),
            at("set/README.TXT") +
                ": truncated: 23 bytes, less than a boot sector");
}

} // namespace
