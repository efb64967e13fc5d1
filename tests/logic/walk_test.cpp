// The catalogue walk: QUILDO.CFG and its disk list files, the labels and
// entry names they give, the order of their failures, and streaming.
#include <gtest/gtest.h>

#include "catalogue/walk.h"
#include "harness.h"
#include "platform/sim/run/run.h"

namespace {

using test::raises_failure;
using test::str;
using test::text;

struct WalkTest : ::testing::Test {
  test::TempDir dir;
  void SetUp() override { start_string_space(); }
};

TEST_F(WalkTest, EntryLinesGiveTheirNames) {
  struct Row {
    const char *name;
    std::string line;
    const char *entry; // nullptr: the rebuild fails
  };
  const Row rows[] = {
      {"short form", "README.TXT", "README.TXT"},
      {"12 characters", "ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"12 with blanks", "README   TXT", "README   TXT"},
      {"column form", "README   TXT      1234 01-01-90", "README.TXT"},
      {"no extension", "MAKEFILE      512 01-01-90", "MAKEFILE.   "},
      {"13 characters", "AB CDEFGHIJKL", "AB.IJK"},
      {"leading blank", " README  TXT   99", ".TXT"},
      {"13 blanks", std::string(13, ' '), ".   "},
      {"blank in column 11", "ABCDEFGHIJ KLM", "ABCDEFGHIJ.J K"},
      {"dir line", "COMMAND  COM    54619 05-31-94   6:22a", "COMMAND.COM"},
      {"empty line", "", ""},
      {"no blank in columns 1-12", "LONGFILENAME.TXT", nullptr},
  };
  sim::Machine m; // told of the line that fails
  sim::Attached attached(m);
  for (const Row &r : rows) {
    Text line = text(r.line);
    Text name{};
    bool failed = raises_failure([&] { name = entry_name_of(line); });
    if (r.entry == nullptr) {
      EXPECT_TRUE(failed) << r.name;
    } else {
      EXPECT_FALSE(failed) << r.name;
      if (!failed) {
        EXPECT_EQ(str(name), r.entry) << r.name;
      }
    }
  }
}

TEST_F(WalkTest, ConfigurationLinesGiveTheirLabels) {
  struct Row {
    const char *line;
    const char *label; // nullptr: fails
  };
  const Row rows[] = {
      {"DISK1.LST", "DISK1"},
      {"C:\\SETS\\DISK1.LST", "C:\\SETS\\DISK1"},
      {"C:\\MY.SET\\DISK1.LST", "C:\\MY"},
      {"..\\DISK1.LST", ""},
      {"DISK1.LST   ", "DISK1"},
      {"DISK1", nullptr},
  };
  for (const Row &r : rows) {
    Text line = text(r.line);
    Text label{};
    bool failed = raises_failure([&] { label = disk_label_of(line); });
    if (r.label == nullptr) {
      EXPECT_TRUE(failed) << r.line;
    } else {
      ASSERT_FALSE(failed) << r.line;
      EXPECT_EQ(str(label), r.label) << r.line;
    }
  }
}

// A machine set up for a walk: the command line B: D:\FILES, standard output
// redirected so the walk's lines can be read in order, keys for the prompts,
// and the files of the entries of these walks on B:.
sim::Machine walk_machine(const test::TempDir &dir) {
  for (const char *name : {"A.TXT", "README.TXT", "COMMAND.COM"})
    dir.write(std::string("b/") + name, name);
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.stdout_.kind = sim::Stream::file;
  for (int i = 0; i < 8; ++i)
    m.keys.push_back(0x1C0D);
  return m;
}

std::string output_of(const sim::Machine &m) {
  return std::string(m.stdout_.bytes.begin(), m.stdout_.bytes.end());
}

std::string prompt(const std::string &label) {
  return "Insert " + label +
         " in Drive B: and Press a key when ready.\r\n<ESC> Quits.\r\n";
}

std::string progress(const std::string &name) {
  return "    Copying B:" + name + std::string(13 - name.size(), ' ') +
         "to D:\\FILES\r\n";
}

std::string usage() {
  std::string s;
  for (const std::string &line : test::usage_lines())
    s += line + "\r\n";
  return s;
}

TEST_F(WalkTest, EveryDisketteIsWalkedInOrder) {
  dir.write("QUILDO.CFG", "DISK1.LST\r\nSETS\\DISK2.LST\r\n");
  dir.write("DISK1.LST", "header\r\nREADME.TXT\r\n"
                         "COMMAND  COM    54619 05-31-94\r\n");
  dir.write("SETS/DISK2.LST", "header only\r\n");
  sim::Machine m = walk_machine(dir);
  test::run(m);
  EXPECT_EQ(output_of(m), prompt("DISK1") + progress("README.TXT") +
                              progress("COMMAND.COM") + "\r\n" +
                              prompt("SETS\\DISK2") + "\r\n");
  EXPECT_EQ(m.exit_code, 0);
  EXPECT_TRUE(m.left_open.empty());
}

TEST_F(WalkTest, FailuresComeInTheirFixedOrderBeforeThePrompt) {
  struct Row {
    const char *name;
    const char *cfg_line;
    const char *list; // nullptr: no such file
  };
  const Row rows[] = {
      {"missing list", "DISK2.LST", nullptr},
      {"empty list", "DISK2.LST", ""},
      {"list starting with ctrl-z", "DISK2.LST",
       "\x1A"
       "header\r\n"},
      {"no dot", "DISK2", "header\r\nA.TXT\r\n"},
      {"missing and no dot", "DISK3", nullptr},
      {"empty and no dot", "DISK2", ""},
      {"blank line", "", nullptr},
      {"bad entry", "DISK2.LST", "header\r\nLONGFILENAME.TXT\r\nA.TXT\r\n"},
      // A device is no disk list: the console would read the keys as
      // entries, DOSBox's NUL NULs without end.
      {"the null device", "NUL", nullptr},
      {"the console", "CON", nullptr},
      {"the console with an extension", "CON.LST", nullptr},
  };
  for (const Row &r : rows) {
    test::TempDir d;
    d.write("QUILDO.CFG", std::string("DISK1.LST\r\n") + r.cfg_line + "\r\n");
    d.write("DISK1.LST", "header\r\nA.TXT\r\n");
    if (r.list != nullptr)
      d.write(std::string(r.cfg_line).find('.') == std::string::npos
                  ? std::string(r.cfg_line)
                  : "DISK2.LST",
              r.list);
    sim::Machine m = walk_machine(d);
    test::run(m);
    std::string second_prompt =
        std::string(r.name) == "bad entry" ? prompt("DISK2") : "";
    EXPECT_EQ(output_of(m), prompt("DISK1") + progress("A.TXT") + "\r\n" +
                                second_prompt + usage())
        << r.name;
    EXPECT_EQ(m.exit_code, 1) << r.name;
    EXPECT_TRUE(m.left_open.empty()) << r.name;
  }
}

// A file whose lines end in LF alone reads as one line. As a disk list it
// would stand for a diskette with no entries: it is refused before its
// prompt, as QUILDO.CFG is, whose one line names no file.
TEST_F(WalkTest, LineEndsOfLfAloneAreRefused) {
  dir.write("QUILDO.CFG", "DISK1.LST\r\n");
  dir.write("DISK1.LST", "header\nA.TXT\nB.TXT\n");
  sim::Machine m = walk_machine(dir);
  test::run(m);
  EXPECT_EQ(output_of(m), usage());

  dir.write("QUILDO.CFG", "DISK1.LST\nDISK1.LST\n");
  sim::Machine lf = walk_machine(dir);
  test::run(lf);
  EXPECT_EQ(output_of(lf), usage());
}

TEST_F(WalkTest, ACtrlZEndsADiskListFile) {
  dir.write("QUILDO.CFG", "DISK1.LST\r\n");
  dir.write("DISK1.LST", "header\r\nA.TXT\r\n\x1A"
                         "B.TXT\r\n");
  sim::Machine m = walk_machine(dir);
  test::run(m);
  EXPECT_EQ(output_of(m), prompt("DISK1") + progress("A.TXT") + "\r\n");
}

// The walk holds one line at a time: a list of 100,000 entries needs no more
// string space than one of 10. None of the files is on B:, so the check of
// every copy writes its line too.
TEST_F(WalkTest, TheWalkStreams) {
  auto peak_for = [&](int entries) {
    std::string list = "header\r\n";
    for (int i = 0; i < entries; ++i)
      list += "F" + std::to_string(1000 + i % 1000) + ".TXT\r\n";
    dir.write("QUILDO.CFG", "DISK1.LST\r\n");
    dir.write("DISK1.LST", list);
    sim::Machine m = walk_machine(dir);
    m.stdout_.kind = sim::Stream::console;
    test::run(m);
    EXPECT_EQ(m.exit_code, 3);
    EXPECT_EQ(m.not_restored.size(), static_cast<std::size_t>(entries));
    return m.peak_string_space;
  };
  EXPECT_EQ(peak_for(100000), peak_for(10));
}

} // namespace
