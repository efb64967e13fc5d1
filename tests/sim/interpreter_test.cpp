// Load-and-execute on the simulated PC: which starts DOS refuses, and what
// the built-in interpreter's COPY does to the drives, to its standard output
// and to the screen.
#include <algorithm>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sim/bios/teletype.h"
#include "platform/sim/drives/folder_drive.h"
#include "platform/sim/run/run.h"
#include "platform/sim/shell/interpreter.h"
#include "support/command_tail.h"

namespace {

namespace fs = std::filesystem;

using test::tail_of;

std::string file_text(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// B: a diskette with two text files (one with a lower-case host name), a
// data file and a directory; D: a destination with a FILES directory.
struct Interpreter : ::testing::Test {
  fs::path dir;
  sim::Machine m;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sim-interpreter-" + std::to_string(::getpid()));
    fs::create_directories(dir / "b" / "SUB");
    fs::create_directories(dir / "d" / "files");
    std::ofstream(dir / "b" / "a.txt") << "first";
    std::ofstream(dir / "b" / "B.TXT") << "second";
    std::ofstream(dir / "b" / "C.DAT") << "data";
    std::ofstream(dir / "b" / "SUB" / "S.TXT") << "below";
    std::ofstream(dir / "c.com") << "a host file";
    m.drives['B'] = dir / "b";
    m.drives['C'] = dir;
    m.drives['D'] = dir / "d";
    m.stdout_.kind = sim::Stream::file; // COPY's messages land in bytes
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string run(const std::string &command) {
    m.stdout_.bytes.clear();
    sim::Attached attached(m); // COPY's handles are DOS's
    sim::run_interpreter(m, tail_of("/C " + command));
    return {m.stdout_.bytes.begin(), m.stdout_.bytes.end()};
  }
  // The DOS names in D:\FILES with their bytes.
  std::map<std::string, std::string> destination() {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry &e : fs::directory_iterator(dir / "d"))
      if (e.is_directory())
        for (const fs::directory_entry &f : fs::directory_iterator(e.path()))
          files[f.path().filename().string()] = file_text(f.path());
    return files;
  }
};

TEST_F(Interpreter, StartsAreRefusedAsDosRefusesThem) {
  struct Row {
    const char *path;
    u16 dosbox, ms_dos; // the error each gives
  };
  constexpr Row rows[] = {
      {"Z:\\COMMAND.COM", 0, 0}, // the built-in one
      {"z:\\command.com", 0, 0},
      {"Z:\\OTHER.COM", 2, 2},
      {"Z:\\DOS\\OTHER.COM", 2, 3},
      {"C:\\C.COM", 11, 11}, // there, but the machine runs no host files
      {"C:\\NOSUCH.COM", 2, 2},
      {"C:\\NODIR\\C.COM", 2, 3},
      {"\\COMMAND.COM", 2, 2}, // the root of the current drive, C:
      {"Q:\\COMMAND.COM", 2, 15},
  };
  sim::Attached attached(m);
  for (sim::Flavour flavour : {sim::Flavour::dosbox, sim::Flavour::ms_dos})
    for (const Row &r : rows) {
      m.flavour = flavour;
      EXPECT_EQ(sim::start_program(m, r.path, tail_of("/C COPY B:A.TXT D:\\")),
                flavour == sim::Flavour::dosbox ? r.dosbox : r.ms_dos)
          << r.path;
    }
}

TEST_F(Interpreter, CopiesAsDosboxCopyDoes) {
  using Files = std::map<std::string, std::string>;
  struct Row {
    const char *command;
    Files copied; // the host names in D:\FILES
    const char *output;
  };
  const Row rows[] = {
      {"Copy B:A.TXT D:\\FILES /V > NUL", {{"A.TXT", "first"}}, ""},
      {"COPY B:*.TXT D:\\FILES",
       {{"A.TXT", "first"}, {"B.TXT", "second"}},
       " A.TXT\r\n B.TXT\r\n   2 File(s) copied.\r\n"},
      {"copy b:?.dat d:\\files\\new.bin",
       {{"NEW.BIN", "data"}},
       " C.DAT\r\n   1 File(s) copied.\r\n"},
      {"COPY B:*.TXT D:\\FILES\\ONE.TXT", // the last one wins
       {{"ONE.TXT", "second"}},
       " A.TXT\r\n B.TXT\r\n   2 File(s) copied.\r\n"},
      {"COPY B:SUB D:\\FILES", // a directory copies what it holds
       {{"S.TXT", "below"}},
       " S.TXT\r\n   1 File(s) copied.\r\n"},
      {"COPY B:NOSUCH.TXT D:\\FILES", {}, "File B:NOSUCH.TXT not found.\r\n"},
      {"COPY B:A.TXT D:\\NODIR\\X",
       {},
       "Copy failure : D:\\NODIR\\X.\r\n   0 File(s) copied.\r\n"},
      {"COPY B: D:\\FILES", {}, "   0 File(s) copied.\r\n"}, // no name
      {"COPY B:A.TXT Q:\\", {}, "Illegal Path.\r\n"},
      {"COPY B:C:A.TXT D:\\FILES", {}, "Illegal Path.\r\n"},
      {"COPY B:A.TXT D:\\FILES /X", {}, "Illegal switch: /X.\r\n"},
      {"XCOPY B:A.TXT D:\\FILES", {}, ""}, // only COPY is carried out
  };
  for (const Row &r : rows) {
    fs::remove_all(dir / "d" / "files");
    fs::create_directories(dir / "d" / "files");
    EXPECT_EQ(run(r.command), r.output) << r.command;
    EXPECT_EQ(destination(), r.copied) << r.command;
  }
}

// COPY reads and writes through DOS's handles, from the program's own
// table, and its calls count with the program's: a call refused fails the
// copy of its file alone, which leaves nothing in D:\FILES, and DOSBox's
// message names the source when the source would not open. For each file
// COPY opens its source, creates its target, reads and writes, takes the
// source's date and time and sets them on the target, and closes the
// source, then the target.
TEST_F(Interpreter, ARefusedCallFailsTheCopyOfItsFileAlone) {
  using Files = std::map<std::string, std::string>;
  const Files both = {{"A.TXT", "first"}, {"B.TXT", "second"}};
  const Files a = {{"A.TXT", "first"}}, b = {{"B.TXT", "second"}};
  const std::string a_failed = "Copy failure : D:\\FILES.\r\n B.TXT\r\n"
                               "   1 File(s) copied.\r\n";
  struct Row {
    const char *what;
    // The refused call, by kind and number (nth 0: none). Kept plain:
    // g++ 12's optimiser takes a table of faults with their strings for
    // one whose names may be used uninitialised.
    struct {
      const char *call;
      int nth;
      u16 error;
    } fault;
    u16 held; // handles the program has open beside the standard ones
    std::string output;
    Files copied;
  };
  const Row rows[] = {
      {"none",
       {"", 0, 0},
       0,
       " A.TXT\r\n B.TXT\r\n   2 File(s) copied.\r\n",
       both},
      {"A.TXT not opened",
       {"open", 1, 2},
       0,
       "Copy failure : B:*.TXT.\r\n B.TXT\r\n   1 File(s) copied.\r\n",
       b},
      {"A.TXT's target not created", {"create", 1, 5}, 0, a_failed, b},
      {"A.TXT not read", {"read", 1, 30}, 0, a_failed, b},
      {"B.TXT not written",
       {"write", 2, 5},
       0,
       " A.TXT\r\nCopy failure : D:\\FILES.\r\n   1 File(s) copied.\r\n",
       a},
      {"A.TXT's date not read", {"get_file_time", 1, 5}, 0, a_failed, b},
      {"A.TXT's target not closed", {"close", 2, 5}, 0, a_failed, b},
      // DOSBox's COPY takes no notice of its source's close.
      {"A.TXT's source not closed",
       {"close", 1, 6},
       0,
       " A.TXT\r\n B.TXT\r\n   2 File(s) copied.\r\n",
       both},
      {"one handle left, none for the target",
       {"", 0, 0},
       14,
       "Copy failure : D:\\FILES.\r\nCopy failure : D:\\FILES.\r\n"
       "   0 File(s) copied.\r\n",
       {}},
      {"no handle left",
       {"", 0, 0},
       15,
       "Copy failure : B:*.TXT.\r\nCopy failure : B:*.TXT.\r\n"
       "   0 File(s) copied.\r\n",
       {}},
  };
  for (const Row &r : rows) {
    fs::remove_all(dir / "d" / "files");
    fs::create_directories(dir / "d" / "files");
    m.faults.clear();
    if (r.fault.nth)
      m.faults.push_back({r.fault.call, r.fault.nth, r.fault.error});
    m.stdout_.bytes.clear();
    sim::Attached attached(m);
    for (u16 h = 5; h < 5 + r.held; ++h)
      m.handles[h].dos_path = "C:\\OPEN.TXT";
    sim::run_interpreter(m, tail_of("/C COPY B:*.TXT D:\\FILES"));
    EXPECT_EQ(std::string(m.stdout_.bytes.begin(), m.stdout_.bytes.end()),
              r.output)
        << r.what;
    EXPECT_EQ(destination(), r.copied) << r.what;
    // COPY's own handles are gone, whatever it met.
    EXPECT_EQ(m.handles.size(), 5u + r.held) << r.what;
  }
}

// Each copy gets its source's time as DOS keeps it: to the even second
// below, whatever the time zone.
TEST_F(Interpreter, ACopyKeepsItsSourcesTime) {
  for (std::time_t source : {std::time_t{770365331}, std::time_t{770365330}}) {
    const timespec times[2] = {{source, 0}, {source, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "b" / "B.TXT").c_str(), times, 0),
              0);
    run("Copy B:B.TXT D:\\FILES /V > NUL");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "d" / "files" / "B.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, source / 2 * 2) << source;
  }
}

// DOSBox's COPY refuses /V, and the interpreter of the DOSBox runs takes
// out only a " /V" word; MS-DOS's COPY takes /V wherever its switch scan
// finds one.
TEST_F(Interpreter, SlashVIsTakenOnlyWhereTheFlavourTakesIt) {
  struct Row {
    sim::Flavour flavour;
    const char *command;
    bool copied;
  };
  const Row rows[] = {
      {sim::Flavour::dosbox, "COPY B:A.TXT D:\\FILES /V", true},
      {sim::Flavour::dosbox, "COPY B:A.TXT /v D:\\FILES", true},
      {sim::Flavour::dosbox, "COPY B:A.TXT D:\\FILES/V", false},
      {sim::Flavour::dosbox, "COPY B:A.TXT D:\\FILES /V/B", false},
      {sim::Flavour::dosbox, "COPY /V B:A.TXT D:\\FILES", true},
      {sim::Flavour::ms_dos, "COPY B:A.TXT D:\\FILES/V", true},
      {sim::Flavour::ms_dos, "COPY B:A.TXT D:\\FILES /V/B", true},
  };
  for (const Row &r : rows) {
    fs::remove_all(dir / "d" / "files");
    fs::create_directories(dir / "d" / "files");
    m.flavour = r.flavour;
    std::string out = run(r.command);
    EXPECT_EQ(out, r.copied ? std::string(" A.TXT\r\n   1 File(s) copied.\r\n")
                            : std::string("Illegal switch: /V.\r\n"))
        << r.command;
    EXPECT_EQ(destination().size(), r.copied ? 1u : 0u) << r.command;
  }
}

TEST_F(Interpreter, AFileThatIsThereKeepsItsHostName) {
  std::ofstream(dir / "d" / "files" / "a.txt") << "old and longer";
  run("COPY B:A.TXT D:\\FILES > NUL");
  EXPECT_EQ(destination(),
            (std::map<std::string, std::string>{{"a.txt", "first"}}));
}

TEST_F(Interpreter, WithoutADestinationCopiesIntoTheCurrentDirectory) {
  m.current_drive = 3; // D:
  m.current_dir[3] = "FILES";
  run("Copy B:A.TXT  /V > NUL");
  EXPECT_EQ(file_text(dir / "d" / "files" / "A.TXT"), "first");
}

TEST_F(Interpreter, OutputGoesWhereTheCommandSendsIt) {
  run("COPY B:A.TXT D:\\FILES > C:\\LOG.TXT");
  run("COPY B:B.TXT D:\\FILES >> C:\\LOG.TXT");
  EXPECT_EQ(file_text(dir / "LOG.TXT"), " A.TXT\r\n   1 File(s) copied.\r\n"
                                        " B.TXT\r\n   1 File(s) copied.\r\n");
  EXPECT_TRUE(m.stdout_.bytes.empty());
  EXPECT_EQ(run("COPY B:A.TXT D:\\FILES > NUL | MORE"), "");
}

// DOSBox's COPY writes a file in blocks and takes a short write for its
// end: on a full disk it copies what fits and still counts the file.
// A stop the host wants ends a copy between two of its steps: the copy
// fails and leaves nothing behind, however large the file.
int stop_questions = 0;
bool stop_at_the_third_question() { return ++stop_questions >= 3; }

TEST_F(Interpreter, AStopEndsACopyBetweenItsSteps) {
  fs::resize_file(dir / "b" / "C.DAT", 64 << 20); // 64 MB, eight steps
  stop_questions = 0;
  sim::stop_wanted = stop_at_the_third_question;
  std::string out = run("COPY B:C.DAT D:\\FILES");
  sim::stop_wanted = nullptr;
  EXPECT_EQ(out, "Copy failure : D:\\FILES.\r\n   0 File(s) copied.\r\n");
  EXPECT_EQ(stop_questions, 3);
  EXPECT_TRUE(fs::is_empty(dir / "d" / "files"));
}

TEST_F(Interpreter, AFullDestinationTakesWhatFits) {
  std::ofstream(dir / "d" / "files" / "OLD.TXT") << "1234567";
  struct Row {
    std::uint64_t free;
    const char *command;
    const char *written; // D:\FILES\A.TXT afterwards, or nullptr for none
    std::uint64_t left;  // free bytes after the copy
  };
  const Row rows[] = {
      {100, "COPY B:A.TXT D:\\FILES", "first", 95},
      {3, "COPY B:A.TXT D:\\FILES", "fir", 0},
      {0, "COPY B:A.TXT D:\\FILES", "", 0},
      // A file replaced gives its bytes back first.
      {1, "COPY B:B.TXT D:\\FILES\\OLD.TXT", nullptr, 2},
  };
  for (const Row &r : rows) {
    fs::remove(dir / "d" / "files" / "A.TXT");
    m.drives['D'].free_bytes = r.free;
    std::string name = r.written ? "A.TXT" : "B.TXT";
    EXPECT_EQ(run(r.command), " " + name + "\r\n   1 File(s) copied.\r\n");
    if (r.written) {
      EXPECT_EQ(file_text(dir / "d" / "files" / "A.TXT"), r.written) << r.free;
    }
    EXPECT_EQ(m.drives['D'].free_bytes, r.left) << r.command;
  }
  EXPECT_EQ(file_text(dir / "d" / "files" / "OLD.TXT"), "second");
  // A drive without a limit takes everything.
  m.drives['D'].free_bytes.reset();
  run("COPY B:A.TXT D:\\FILES");
  EXPECT_EQ(file_text(dir / "d" / "files" / "A.TXT"), "first");
  EXPECT_FALSE(m.drives['D'].free_bytes.has_value());
}

// The machine killed while a copy's bytes wait for their rename: the file
// it replaces is as it was, and no partial file shows under any DOS name.
TEST_F(Interpreter, ACopyStoppedBeforeItsRenameLeavesNoPartialFile) {
  std::ofstream(dir / "b" / "BIG.DAT") << std::string(1 << 20, 'n');
  std::ofstream(dir / "d" / "files" / "BIG.DAT") << "old";
  auto destination_drive = std::make_shared<sim::FolderDrive>(dir / "d");
  m.drives['D'] = sim::Drive(destination_drive);
  destination_drive->before_rename = [] { ::kill(::getpid(), SIGKILL); };
  EXPECT_EXIT(run("COPY B:BIG.DAT D:\\FILES > NUL"),
              ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EXIT(run("COPY B:A.TXT D:\\FILES > NUL"),
              ::testing::KilledBySignal(SIGKILL), "");
  std::vector<std::string> names;
  for (const fs::directory_entry &e :
       fs::directory_iterator(dir / "d" / "files"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"BIG.DAT"});
  EXPECT_EQ(file_text(dir / "d" / "files" / "BIG.DAT"), "old");
  // Let through, the same copies complete.
  destination_drive->before_rename = nullptr;
  run("COPY B:BIG.DAT D:\\FILES > NUL");
  EXPECT_EQ(file_text(dir / "d" / "files" / "BIG.DAT").size(), 1u << 20);
}

TEST_F(Interpreter, WithoutSlashCTheInterpreterDoesNothing) {
  sim::run_interpreter(m, tail_of("COPY B:A.TXT D:\\FILES"));
  EXPECT_TRUE(destination().empty());
  EXPECT_TRUE(m.stdout_.bytes.empty());
}

TEST_F(Interpreter, TheConsoleWritesAsTeletypeAndScrollsTheWholeScreen) {
  sim::Display &d = m.display;
  d.cursor_row[0] = 24;
  d.cursor_column[0] = 78;
  d.colour_memory[24 * 160 + 157] = 0x1E; // the cell "A" goes into
  sim::write_console(m, "ABC\nD");
  // "AB" filled the bottom row, "C" wrapped onto a new one, and the line
  // feed (with no carriage return) scrolled again and began its row anew.
  EXPECT_EQ(d.row_text(23).substr(78), "AB");
  EXPECT_EQ(d.row_text(24).substr(0, 2), "C ");
  EXPECT_EQ(d.row_text(25).substr(0, 2), "D ");
  EXPECT_EQ(d.cell(23, 79) >> 8, 0x1E); // characters keep the attribute
  EXPECT_EQ(d.cell(25, 2) >> 8, 0x07);  // new rows are blanks in 07h
  EXPECT_EQ(d.cursor_row[0], 24);
  EXPECT_EQ(d.cursor_column[0], 1);
}

} // namespace
