// The changer of diskette images: the program's notice of each disk prompt
// tells it which diskette to put into the drive at the key that answers
// the prompt; nothing on the screen is read for it.
#include <gtest/gtest.h>

#include "native/drives/image_drives.h"
#include "native/session/catalogue_check.h"
#include "platform/sim/run/run.h"
#include "support/disk_image.h"
#include "support/quildo_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using disk_image::Step;

struct Changer : ::testing::Test {
  test::TempDir dir{"changer"};
  sim::Machine m;
  std::vector<std::string> notes;

  void SetUp() override {
    dir.write("c/QUILDO.CFG", "DISK1.LST\r\nDISK2.LST\r\n");
    dir.write("c/DISK1.LST", "one\r\nA.TXT\r\n");
    dir.write("c/DISK2.LST", "two\r\nB.TXT\r\n");
    fs::create_directories(dir.path / "d");
    disk_image::build(dir.path / "DISK1.IMG", "360", "",
                      {{Step::file, "A.TXT", "first"}});
    disk_image::build(dir.path / "DISK2.IMG", "360", "",
                      {{Step::file, "B.TXT", "second"}});
    m.drives['C'] = dir.path / "c";
    m.drives['D'] = dir.path / "d";
  }
  // As the session mounts a set: with the disk labels that the look at the
  // catalogue before the run found.
  void mount(const std::vector<std::string> &order) {
    native::ImageSets sets;
    for (const std::string &name : order)
      sets['B'].push_back({dir.path / name, ""});
    std::vector<std::string> labels =
        native::look_at_catalogue(m, quildo_program.entry).labels;
    native::mount_images(std::move(sets), labels, m, &notes);
  }
};

TEST_F(Changer, EachPromptGetsItsImage) {
  struct Row {
    u8 mode, columns; // 40 columns: the prompt wraps
  };
  for (Row r : {Row{3, 80}, Row{1, 40}}) {
    SCOPED_TRACE(r.columns);
    m.display.mode = r.mode;
    m.display.columns = r.columns;
    m.tail = " B: D:\\";
    m.keys = {0x1C0D, 0x1C0D};
    mount({"DISK2.IMG", "DISK1.IMG"});
    sim::run(m, quildo_program);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(dir.read("d/A.TXT"), "first");
    EXPECT_EQ(dir.read("d/B.TXT"), "second");
    EXPECT_TRUE(notes.empty());
  }
}

// A prompt that no image is named for takes the first image that no label
// of the whole catalogue names, also one whose label comes later.
TEST_F(Changer, AnUnnamedPromptLeavesTheImageOfALaterLabel) {
  dir.write("c/QUILDO.CFG", "EXTRA.LST\r\nDISK1.LST\r\n");
  dir.write("c/EXTRA.LST", "extra\r\nB.TXT\r\n");
  m.tail = " B: D:\\";
  m.keys = {0x1C0D, 0x1C0D};
  mount({"DISK1.IMG", "DISK2.IMG"});
  sim::run(m, quildo_program);
  EXPECT_EQ(m.exit_code, 0);
  EXPECT_EQ(dir.read("d/A.TXT"), "first");
  EXPECT_EQ(dir.read("d/B.TXT"), "second");
  EXPECT_EQ(notes, std::vector<std::string>{
                       "B: holds DISK2.IMG for EXTRA: no image is named or "
                       "labelled EXTRA"});
}

// A program that shows nothing: it may give the notice, then reads a key
// and B:\B.TXT.
bool give_notice;
std::string read_back;

void prompt_without_text() {
  static const u8 label[] = {'D', 'I', 'S', 'K', '2'};
  if (give_notice)
    note_disk_wanted(label, sizeof label, 'b');
  bios_read_key(false);
  u16 handle = 0, count = 0;
  u8 bytes[16];
  read_back = "not found";
  if (dos_open("B:\\B.TXT", 0x40, &handle) == 0 &&
      dos_read(handle, bytes, sizeof bytes, &count) == 0)
    read_back.assign(reinterpret_cast<char *>(bytes), count);
  dos_exit(0);
}

TEST_F(Changer, TheNoticeAloneChangesTheDiskette) {
  for (bool notice : {true, false}) {
    SCOPED_TRACE(notice);
    give_notice = notice;
    m.keys = {0x1C0D};
    mount({"DISK1.IMG", "DISK2.IMG"});
    sim::run(m, prompt_without_text);
    EXPECT_EQ(read_back, notice ? "second" : "not found");
  }
}

// A disk label in code page 437's bytes names the image whose UTF-8 file
// name is the same; the note for a prompt that none is named for shows the
// label in UTF-8.
TEST_F(Changer, ANationalLabelNamesItsImage) {
  dir.write("c/QUILDO.CFG", "DISQU\x90.LST\r\n");
  dir.write("c/DISQUÉ.LST", "one\r\nA.TXT\r\n");
  fs::copy_file(dir.path / "DISK1.IMG", dir.path / "Disqué.img");
  m.tail = " B: D:\\";
  struct Row {
    std::vector<std::string> images;
    std::vector<std::string> notes;
  };
  const Row rows[] = {
      {{"DISK2.IMG", "Disqué.img"}, {}},
      {{"DISK1.IMG", "DISK2.IMG"},
       {"B: holds DISK1.IMG for DISQUÉ: no image is named or labelled "
        "DISQUÉ"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.images[0]);
    notes.clear();
    fs::remove(dir.path / "d" / "A.TXT");
    m.keys = {0x1C0D};
    mount(r.images);
    sim::run(m, quildo_program);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(dir.read("d/A.TXT"), "first");
    EXPECT_EQ(notes, r.notes);
  }
}

} // namespace
