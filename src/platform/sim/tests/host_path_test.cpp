// DOS names found below a drive's host directory, and nothing above it.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "platform/sim/host_path.h"

namespace {

namespace fs = std::filesystem;

struct HostTree : ::testing::Test {
  fs::path root, outside;
  void SetUp() override {
    fs::path base = fs::temp_directory_path() /
                    ("sim-host-path-" + std::to_string(::getpid()));
    root = base / "c";
    outside = base / "secret.txt";
    fs::create_directories(root / "Sets");
    for (fs::path p : {root / "Sets" / "disk1.lst", root / "QUILDO.CFG",
                       root / "LongFileName.txt", root / "a b.txt", outside})
      std::ofstream(p) << "x";
    fs::create_symlink(outside, root / "LINK.TXT");
    fs::create_directory_symlink(base, root / "UP");
  }
  void TearDown() override { fs::remove_all(root.parent_path()); }
};

TEST_F(HostTree, FindsShortNamesOfAnyCaseAndRefusesTheRest) {
  struct Row {
    std::vector<std::string> components;
    u16 error;
    const char *host; // relative to the root
    bool directory;
  };
  const Row rows[] = {
      {{"SETS", "DISK1.LST"}, 0, "Sets/disk1.lst", false},
      {{"sets", "disk1.lst"}, 0, "Sets/disk1.lst", false},
      {{"QUILDO.CFG"}, 0, "QUILDO.CFG", false},
      {{"SETS"}, 0, "Sets", true},
      {{}, 0, "", true},
      {{"DISK1.LST"}, 2, nullptr, false},
      {{"NOPE", "DISK1.LST"}, 3, nullptr, false},
      {{"QUILDO.CFG", "X"}, 3, nullptr, false},
      {{"LONGFILE.TXT"}, 2, nullptr, false}, // long host names stay unseen
      {{"AB.TXT"}, 2, nullptr, false},
      {{"LINK.TXT"}, 2, nullptr, false}, // no link leads out
      {{"UP", "SECRET.TXT"}, 3, nullptr, false},
      {{"..", "SECRET.TXT"}, 3, nullptr, false},
      {{"SETS", "..", "QUILDO.CFG"}, 3, nullptr, false},
      {{"SETS", ".", "DISK1.LST"}, 3, nullptr, false},
      {{"*.CFG"}, 2, nullptr, false},
  };
  for (const Row &r : rows) {
    std::string what;
    for (const std::string &c : r.components)
      what += "\\" + c;
    sim::HostFile f =
        sim::find_host_file(root, r.components, sim::Flavour::dosbox);
    EXPECT_EQ(f.error, r.error) << what;
    if (r.host) {
      EXPECT_EQ(f.path, r.host[0] ? root / r.host : root) << what;
      EXPECT_EQ(f.directory, r.directory) << what;
    }
  }
}

TEST(DosNames, CutAndDropAsDosDoes) {
  struct Row {
    const char *component;
    sim::Flavour flavour;
    const char *name;
  };
  const Row rows[] = {
      {"ABCDEFGHIJ.LSTX", sim::Flavour::dosbox, "ABCDEFGH.LST"},
      {"disk1.lst", sim::Flavour::dosbox, "DISK1.LST"},
      {"FOO.", sim::Flavour::dosbox, "FOO"},
      {"DISK 1.LST", sim::Flavour::dosbox, "DISK1.LST"},
      {"DISK 1.LST", sim::Flavour::ms_dos, "DISK 1.LST"},
      {"A.B.C", sim::Flavour::dosbox, ""},
      {"A|B", sim::Flavour::dosbox, ""},
  };
  for (const Row &r : rows) {
    u16 error = 0;
    EXPECT_EQ(sim::dos_component(r.component, true, r.flavour, &error), r.name)
        << r.component;
  }
  EXPECT_EQ(sim::dos_name_of_host("readme.txt"), "README.TXT");
  EXPECT_EQ(sim::dos_name_of_host("read.me.txt"), "");
  EXPECT_EQ(sim::dos_name_of_host("Makefile"), "MAKEFILE");
  EXPECT_EQ(sim::dos_name_of_host("ABCDEFGHI"), "");
}

} // namespace
