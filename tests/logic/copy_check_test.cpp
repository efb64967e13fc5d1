// The check of every copy through DOS: the destination's first word, the
// directory it must name before the walk, and what an entry's copy must
// leave there, with the reason a host is told when it did not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "copy/copy_check.h"
#include "harness.h"
#include "platform/sim/run/run.h"

namespace {

using test::raises_failure;
using test::screen_lines;
using test::str;
using test::text;

TEST(CopyCheck, TheDestinationsFirstWordNamesTheDirectory) {
  start_string_space();
  struct Row {
    const char *path, *word;
  };
  constexpr Row rows[] = {
      {"D:\\FILES", "D:\\FILES"},
      {"D:\\FILES /Y", "D:\\FILES"},
      {" D:\\FILES", "D:\\FILES"},
      {"   D:\\A  B", "D:\\A"},
      {"D:\\MY FILES", "D:\\MY"},
      {"", ""},
      {"   ", ""},
      {"D:", "D:"},
      {"D:\\FILES\\", "D:\\FILES\\"},
      {"D:\\FILES\t/Y", "D:\\FILES\t/Y"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(str(destination_word_of(text(r.path))), r.word) << r.path;
}

// D: holds FILES (with SUB in it) and the file NOTES.TXT; its current
// directory is FILES. The current drive is C:, whose current directory is
// its root.
TEST(CopyCheck, OnlyADirectoryThatIsThereIsADestination) {
  test::TempDir dir;
  dir.write("d/FILES/SUB/X.TXT", "x");
  dir.write("d/NOTES.TXT", "notes");
  sim::Machine m = test::machine_on(dir);
  m.current_dir[3] = "FILES";
  struct Row {
    const char *word;
    bool passes;
  };
  constexpr Row rows[] = {
      {"", true},     // the current directory
      {"D:", true},   // D:'s current directory
      {"Q:", true},   // a drive alone is not searched, even one not there
      {"D:\\", true}, // a root
      {"\\", true},   // the current drive's root
      {"D:\\FILES", true},
      {"d:\\files", true},
      {"D:\\FILES\\", true},
      {"D:\\FILES\\SUB", true},
      {"D:SUB", true}, // below D:'s current directory
      {"D:\\NOSUCH", false},
      {"D:\\NOTES.TXT", false},
      {"D:\\FIL*", false},
      {"D:\\FILE?", false},
      {"D:\\NOSUCH\\SUB", false},
      {"D:\\FILES\\SUB\\X.TXT", false},
      {"Q:\\FILES", false},     // no such drive
      {"D:\\NUL", false},       // a device
      {"D:\\FILES\\\\", false}, // a name DOS cannot search for
  };
  sim::Attached attached(m);
  start_string_space();
  for (const Row &r : rows) {
    Text word = text(r.word); // no string may be jumped over
    bool failed = raises_failure([&] { check_destination(word); });
    EXPECT_EQ(failed, !r.passes) << r.word;
  }
}

// One entry copied by a stand-in that does what the row says; what the
// check then finds, as the run reports it.
struct Shortfall_ {
  const char *name;
  std::string entry;
  std::vector<const char *> on_b;
  std::vector<const char *> copies; // what the stand-in leaves in D:\FILES
  bool restored;
  Shortfall why;
  std::string file;
  std::vector<const char *> before = {}; // in D:\FILES before the run
};

TEST(CopyCheck, EveryFileTheEntryNamesMustBeThereWithItsSizeAndAFreshDate) {
  const Shortfall_ rows[] = {
      {"a plain name copied", "A.TXT", {"A.TXT"}, {"A.TXT"}, true, {}, ""},
      {"missing on the source",
       "A.TXT",
       {"B.TXT"},
       {},
       false,
       Shortfall::missing_on_source,
       ""},
      {"nothing copied",
       "A.TXT",
       {"A.TXT"},
       {},
       false,
       Shortfall::missing_at_destination,
       "A.TXT"},
      {"copied short",
       "A.TXT",
       {"A.TXT"},
       {"A.TXT:short"},
       false,
       Shortfall::size_differs,
       "A.TXT"},
      {"copied long",
       "A.TXT",
       {"A.TXT"},
       {"A.TXT:long"},
       false,
       Shortfall::size_differs,
       "A.TXT"},
      {"a wildcard, every match copied",
       "*.DOC",
       {"X.DOC", "Y.DOC", "Z.TXT"},
       {"X.DOC", "Y.DOC"},
       true,
       {},
       ""},
      {"a wildcard, the second match not copied",
       "*.DOC",
       {"X.DOC", "Y.DOC", "Z.DOC"},
       {"X.DOC", "Z.DOC"},
       false,
       Shortfall::missing_at_destination,
       "Y.DOC"},
      {"a wildcard, the last match short",
       "?.DOC",
       {"X.DOC", "Y.DOC"},
       {"X.DOC", "Y.DOC:short"},
       false,
       Shortfall::size_differs,
       "Y.DOC"},
      {"a wildcard matching nothing",
       "*.DOC",
       {"A.TXT"},
       {},
       false,
       Shortfall::missing_on_source,
       ""},
      {"an empty file copied",
       "E.TXT",
       {"E.TXT:empty"},
       {"E.TXT:empty"},
       true,
       {},
       ""},
      {"a column-form name with its blanks",
       "MAKEFILE.   ",
       {"MAKEFILE"},
       {"MAKEFILE"},
       true,
       {},
       ""},
      {"a file below a directory of B:",
       "SUB\\IN.TXT",
       {"SUB/IN.TXT"},
       {"IN.TXT"},
       true,
       {},
       ""},
      // Dated specs: ":old" a file of 2001, ":older" one of 1999, neither
      // written by the copy.
      {"an older file of the same size that the copy left",
       "A.TXT",
       {"A.TXT"},
       {},
       false,
       Shortfall::not_replaced,
       "A.TXT",
       {"A.TXT:old"}},
      {"a file of the same size, written since the clock's start, left",
       "A.TXT",
       {"A.TXT:old"},
       {},
       false,
       Shortfall::not_replaced,
       "A.TXT",
       {"A.TXT:recent"}},
      {"a file with the source's size and date already there",
       "A.TXT",
       {"A.TXT:old"},
       {},
       true,
       {},
       "",
       {"A.TXT:old"}},
      {"a copy stamped with no date of its own, where nothing was",
       "A.TXT",
       {"A.TXT"},
       {"A.TXT:older"},
       true,
       {},
       ""},
      {"a copy stamped with no date of its own, over another size",
       "A.TXT",
       {"A.TXT"},
       {"A.TXT:older"},
       true,
       {},
       "",
       {"A.TXT:long"}},
      {"a copy that kept the old source's date",
       "A.TXT",
       {"A.TXT:old"},
       {"A.TXT:old"},
       true,
       {},
       ""},
      {"a copy stamped with the clock, of an old source",
       "A.TXT",
       {"A.TXT:old"},
       {"A.TXT"},
       true,
       {},
       ""},
      {"a file older than the old source",
       "A.TXT",
       {"A.TXT:old"},
       {},
       false,
       Shortfall::not_replaced,
       "A.TXT",
       {"A.TXT:older"}},
      {"a wildcard, one match an older file",
       "*.DOC",
       {"X.DOC", "Y.DOC"},
       {"X.DOC"},
       false,
       Shortfall::not_replaced,
       "Y.DOC",
       {"Y.DOC:old"}},
      {"a directory of B:, every file in it copied",
       "SUB",
       {"SUB/X.TXT", "SUB/Y.TXT", "Z.TXT"},
       {"X.TXT", "Y.TXT"},
       true,
       {},
       ""},
      {"a directory of B:, one of its files not copied",
       "SUB",
       {"SUB/X.TXT", "SUB/Y.TXT"},
       {"X.TXT"},
       false,
       Shortfall::missing_at_destination,
       "Y.TXT"},
      {"an empty entry: every file of B:",
       "",
       {"A.TXT", "B.TXT"},
       {"A.TXT", "B.TXT"},
       true,
       {},
       ""},
      {"\".\": every file of B:",
       ".",
       {"A.TXT", "B.TXT"},
       {"A.TXT", "B.TXT"},
       true,
       {},
       ""},
      {"\"..\" below a directory: every file of B:",
       "SUB\\..",
       {"A.TXT", "SUB/X.TXT"},
       {"A.TXT"},
       true,
       {},
       ""},
      {"\".\", one file not copied",
       ".",
       {"A.TXT", "B.TXT"},
       {"A.TXT"},
       false,
       Shortfall::missing_at_destination,
       "B.TXT"},
      {"a directory of the name in the destination",
       "A.TXT",
       {"A.TXT"},
       {"A.TXT:directory"},
       false,
       Shortfall::missing_at_destination,
       "A.TXT"},
  };
  for (sim::Flavour flavour : {sim::Flavour::dosbox, sim::Flavour::ms_dos})
    for (const Shortfall_ &r : rows) {
      test::TempDir dir;
      auto write = [&dir](const std::string &folder, std::string spec) {
        std::size_t colon = spec.find(':');
        std::string name = spec.substr(0, colon);
        std::string how =
            colon == std::string::npos ? "" : spec.substr(colon + 1);
        std::string bytes = "the bytes of " + name.substr(name.rfind('/') + 1);
        if (how == "directory")
          std::filesystem::create_directories(dir.path / folder / name);
        else
          dir.write(folder + name, how == "empty"   ? ""
                                   : how == "short" ? bytes.substr(1)
                                   : how == "long"  ? bytes + "!"
                                                    : bytes);
        if (how == "old" || how == "older" || how == "recent") {
          // "recent": a minute ahead of the clock, so that no step of the
          // clock between its writing and the copies makes it old.
          std::time_t t = how == "old"     ? 978350400
                          : how == "older" ? 915192000
                                           : std::time(nullptr) + 60;
          const timespec times[2] = {{t, 0}, {t, 0}};
          utimensat(AT_FDCWD, (dir.path / folder / name).c_str(), times, 0);
        }
      };
      for (const char *f : r.on_b)
        write("b/", f);
      for (const char *f : r.before)
        write("d/FILES/", f);
      dir.write("QUILDO.CFG", "DISK1.LST\r\n");
      dir.write("DISK1.LST", "header\r\n" + r.entry + "\r\n");
      sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
      m.keys = {0x1C0D};
      m.flavour = flavour; // under MS-DOS a name keeps its blanks
      std::vector<const char *> copies = r.copies;
      m.interpreter = [&](const std::string &, const std::vector<u8> &,
                          sim::Machine &) {
        for (const char *f : copies)
          write("d/FILES/", f);
        return u16{0};
      };
      test::run(m);
      std::vector<std::string> lines = screen_lines(m);
      EXPECT_EQ(m.exit_code, r.restored ? 0 : 3) << r.name;
      EXPECT_EQ(lines[3], r.restored ? "" : "    Not restored: B:" + r.entry)
          << r.name;
      if (r.restored) {
        EXPECT_TRUE(m.not_restored.empty()) << r.name;
        continue;
      }
      EXPECT_EQ(m.not_restored.size(), 1u) << r.name;
      if (m.not_restored.size() != 1)
        continue; // the rows after it still run
      EXPECT_EQ(m.not_restored[0].entry, "B:" + r.entry) << r.name;
      EXPECT_EQ(m.not_restored[0].why, r.why) << r.name;
      EXPECT_EQ(m.not_restored[0].file, r.file) << r.name;
    }
}

// The host hears of every file restored, also of an entry that was not
// wholly restored, and of every file the walk restored twice into one place.
TEST(CopyCheck, EachFileRestoredIsCountedAndAReplacementNamed) {
  struct Row {
    const char *name;
    std::string list;
    std::vector<const char *> on_b, copies;
    std::uint64_t files;
    std::vector<std::string> replaced; // "source name label line"
    std::string second_list = "";      // DISK2.LST, when there is one
  };
  const Row rows[] = {
      {"a wildcard with one file not copied",
       "*.*",
       {"A.TXT", "B.TXT", "C.TXT"},
       {"A.TXT", "C.TXT"},
       2,
       {}},
      {"\".\" and an empty entry: the same files again, no replacement",
       ".\r\n",
       {"A.TXT", "B.TXT"},
       {"A.TXT", "B.TXT"},
       4,
       {}},
      {"one entry listed twice", "A.TXT\r\nA.TXT", {"A.TXT"}, {"A.TXT"}, 2, {}},
      {"one name on two diskettes",
       "A.TXT",
       {"A.TXT"},
       {"A.TXT"},
       2,
       {"B:A.TXT A.TXT DISK1 2"},
       "header\r\nA.TXT\r\n"},
      {"two directories' files of one name",
       "README.TXT\r\nDOCS",
       {"README.TXT", "DOCS/README.TXT"},
       {"README.TXT"},
       2,
       {"B:DOCS\\README.TXT README.TXT DISK1 2"}},
  };
  for (const Row &r : rows) {
    test::TempDir dir;
    for (const char *f : r.on_b)
      dir.write(std::string("b/") + f, "the bytes");
    dir.write("QUILDO.CFG", r.second_list.empty()
                                ? "DISK1.LST\r\n"
                                : "DISK1.LST\r\nDISK2.LST\r\n");
    dir.write("DISK1.LST", "header\r\n" + r.list + "\r\n");
    dir.write("DISK2.LST", r.second_list);
    sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
    m.keys = {0x1C0D, 0x1C0D};
    m.interpreter = [&](const std::string &, const std::vector<u8> &,
                        sim::Machine &) {
      for (const char *f : r.copies)
        dir.write(std::string("d/FILES/") + f, "the bytes");
      return u16{0};
    };
    test::run(m);
    EXPECT_EQ(m.files_restored, r.files) << r.name;
    std::vector<std::string> replaced;
    for (const sim::RunRecord::Replacement &x : m.replacements)
      replaced.push_back(x.source + " " + x.name + " " + x.earlier.label + " " +
                         std::to_string(x.earlier.line));
    EXPECT_EQ(replaced, r.replaced) << r.name;
  }
}

// What was there before a copy is kept for an entry's first files only;
// past them a file of the source's size is taken for a copy when it is no
// older than the start of the copies.
TEST(CopyCheck, PastTheRecordTheClockTellsACopy) {
  struct Row {
    const char *name;
    const char *left_time; // the 40th file, there before, which COPY leaves
    bool restored;
  };
  constexpr Row rows[] = {
      {"an old file left", "old", false},
      {"a recent file left", "recent", true},
  };
  for (const Row &r : rows) {
    test::TempDir dir;
    for (int i = 1; i <= 40; ++i)
      dir.write("b/F" + std::to_string(100 + i) + ".TXT", "the same bytes");
    dir.write("QUILDO.CFG", "DISK1.LST\r\n");
    dir.write("DISK1.LST", "header\r\n*.TXT\r\n");
    std::filesystem::path left = dir.path / "d/FILES/F140.TXT";
    dir.write("d/FILES/F140.TXT", "the same bytes");
    std::time_t t =
        std::string(r.left_time) == "old" ? 978350400 : std::time(nullptr) + 60;
    const timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, left.c_str(), times, 0);
    sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
    m.keys = {0x1C0D};
    m.interpreter = [&](const std::string &, const std::vector<u8> &,
                        sim::Machine &) {
      for (int i = 1; i < 40; ++i)
        dir.write("d/FILES/F" + std::to_string(100 + i) + ".TXT",
                  "the same bytes");
      return u16{0};
    };
    test::run(m);
    EXPECT_EQ(m.exit_code, r.restored ? 0 : 3) << r.name;
  }
}

// Where the check looks for a file: the destination's first word with the
// file's name behind it, as COPY puts it there.
TEST(CopyCheck, TheFileIsLookedForWhereCopyPutsIt) {
  struct Row {
    const char *tail;
    const char *host; // where the stand-in copies A.TXT, below the folder
  };
  constexpr Row rows[] = {
      {" B: D:\\FILES", "d/FILES/A.TXT"},
      {" B: D:\\FILES\\", "d/FILES/A.TXT"},
      {" B: D:\\FILES /Y", "d/FILES/A.TXT"},
      {" B: D:\\", "d/A.TXT"},
      {" B: D:", "d/FILES/A.TXT"}, // D:'s current directory
      {" B: ", "A.TXT"},           // C:'s current directory, its root
      {" B: D:SUB", "d/FILES/SUB/A.TXT"},
  };
  for (bool copied : {true, false}) {
    for (const Row &r : rows) {
      test::TempDir dir;
      dir.write("b/A.TXT", "the file");
      dir.write("d/FILES/SUB/.keep", "");
      dir.write("QUILDO.CFG", "DISK1.LST\r\n");
      dir.write("DISK1.LST", "header\r\nA.TXT\r\n");
      sim::Machine m = test::machine_on(dir, r.tail);
      m.current_dir[3] = "FILES";
      m.keys = {0x1C0D};
      std::string host = r.host;
      m.interpreter = [&](const std::string &, const std::vector<u8> &,
                          sim::Machine &) {
        // Not copied: the file lands in the folder above instead.
        std::filesystem::path to = dir.path / host;
        dir.write(copied ? host
                         : (to.parent_path().parent_path() / "A.TXT")
                               .lexically_relative(dir.path)
                               .string(),
                  "the file");
        return u16{0};
      };
      test::run(m);
      EXPECT_EQ(m.exit_code, copied ? 0 : 3) << r.tail << " " << copied;
    }
  }
}

// A destination that is no directory ends the run before anything of the
// walk: no prompt, no interpreter, nothing written.
TEST(CopyCheck, ABadDestinationFailsBeforeThePrompt) {
  for (const char *tail : {" B: D:\\NOSUCH", " B: D:\\NOTES.TXT /Y"}) {
    test::TempDir dir;
    dir.write("b/A.TXT", "the file");
    dir.write("d/NOTES.TXT", "notes");
    dir.write("QUILDO.CFG", "DISK1.LST\r\n");
    dir.write("DISK1.LST", "header\r\nA.TXT\r\n");
    sim::Machine m = test::machine_on(dir, tail);
    m.keys = {0x1C0D};
    test::run(m);
    EXPECT_EQ(m.exit_code, 1) << tail;
    std::vector<std::string> lines = screen_lines(m);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              test::usage_lines())
        << tail;
    EXPECT_TRUE(m.execs.empty()) << tail;
    EXPECT_EQ(m.keys.size(), 1u) << tail << ": no prompt read a key";
    EXPECT_EQ(dir.read("d/NOTES.TXT"), "notes") << tail;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "d/A.TXT")) << tail;
  }
}

// A destination drive with little room: COPY writes what fits, and the
// entry whose file did not fit is not restored.
TEST(CopyCheck, ACopyOntoAFullDriveIsNotRestored) {
  test::TempDir dir;
  dir.write("b/A.TXT", std::string(100, 'a'));
  dir.write("b/B.TXT", std::string(100, 'b'));
  dir.write("b/C.TXT", std::string(10, 'c'));
  dir.write("QUILDO.CFG", "DISK1.LST\r\n");
  dir.write("DISK1.LST", "header\r\nA.TXT\r\nB.TXT\r\nC.TXT\r\n");
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.keys = {0x1C0D};
  m.flavour = sim::Flavour::ms_dos; // its COPY takes /V
  m.interpreter = nullptr;          // the machine's own Z:\COMMAND.COM
  m.drives['D'].free_bytes = 150;
  test::run(m);
  EXPECT_EQ(m.exit_code, 3);
  std::vector<std::string> lines = screen_lines(m);
  EXPECT_EQ(lines[2], "    Copying B:A.TXT        to D:\\FILES");
  EXPECT_EQ(lines[3], "    Copying B:B.TXT        to D:\\FILES");
  EXPECT_EQ(lines[4], "    Not restored: B:B.TXT");
  EXPECT_EQ(lines[5], "    Copying B:C.TXT        to D:\\FILES");
  EXPECT_EQ(lines[6], "    Not restored: B:C.TXT");
  ASSERT_EQ(m.not_restored.size(), 2u);
  EXPECT_EQ(m.not_restored[0].file, "B.TXT");
}

} // namespace
