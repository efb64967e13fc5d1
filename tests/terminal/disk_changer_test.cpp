// The changer of diskette images with the program on the screen and the
// BIOS keyboard: it reads each prompt's label off the screen, a prompt that
// wraps on 40 columns too, and puts the image for it into the drive once
// the key is taken.
#include <gtest/gtest.h>

#include "native/image_drives.h"
#include "platform/sim/fat_image.h"
#include "support/disk_image.h"
#include "support/quildo_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using disk_image::Step;

terminal::DiskImage image_at(const fs::path &file) {
  auto image = std::make_shared<sim::FatImage>();
  EXPECT_EQ(sim::open_fat_image(file, image.get()), "");
  return {file, image};
}

TEST(DiskChanger, EachPromptOnTheScreenGetsItsImage) {
  struct Row {
    u8 mode, columns;
    std::vector<std::string> order; // of the set
  };
  const Row rows[] = {
      {3, 80, {"DISK2.IMG", "DISK1.IMG"}},
      {1, 40, {"DISK2.IMG", "DISK1.IMG"}}, // the prompt wraps
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.columns);
    test::TempDir dir("changer");
    dir.write("c/QUILDO.CFG", "DISK1.LST\r\nDISK2.LST\r\n");
    dir.write("c/DISK1.LST", "one\r\nA.TXT\r\n");
    dir.write("c/DISK2.LST", "two\r\nB.TXT\r\n");
    fs::create_directories(dir.path / "d");
    disk_image::build(dir.path / "DISK1.IMG", "360", "",
                      {{Step::file, "A.TXT", "first"}});
    disk_image::build(dir.path / "DISK2.IMG", "360", "",
                      {{Step::file, "B.TXT", "second"}});
    terminal::ImageSets sets;
    for (const std::string &name : r.order)
      sets['B'].push_back(image_at(dir.path / name));
    sim::Machine m;
    m.display.mode = r.mode;
    m.display.columns = r.columns;
    m.drives['C'] = dir.path / "c";
    m.drives['D'] = dir.path / "d";
    m.tail = " B: D:\\";
    m.keys = {0x1C0D, 0x1C0D};
    terminal::mount_images(std::move(sets), m);
    sim::run(m, quildo_program);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(dir.read("d/A.TXT"), "first");
    EXPECT_EQ(dir.read("d/B.TXT"), "second");
  }
}

} // namespace
