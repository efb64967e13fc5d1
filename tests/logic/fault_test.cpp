// Every point where the machine can refuse, tried in turn in a whole run of
// two diskettes (A.TXT and B.TXT, then C.TXT): what the screen ends with,
// which files reach the destination, and the exit code. The faults that the
// other tests already show in a whole run (a critical error opening
// QUILDO.CFG, a start refused at the first entry, a resize refused at the
// first command, a broken standard output) are not repeated here.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/sim/shell/interpreter.h"
#include "support/drive_tree.h"

namespace {

namespace fs = std::filesystem;

// A disk list file whose second block begins inside B.TXT's line, so that
// the read of that block comes after A.TXT was copied.
std::string first_list() {
  return std::string(500, 'H') + "\r\nA.TXT\r\nB.TXT\r\n";
}

// A configuration line whose label has n characters: the first component
// keeps only its 8.3 part, and ".." takes even that back out of the path.
std::string long_label_line(std::size_t n) {
  return std::string(n - 1, 'A') + "\\..\\DISK1.LST";
}

// An entry line of the column form, n characters long.
std::string long_entry(std::size_t n) {
  return "ABCDEFGH TXT" + std::string(n - 12, ' ');
}

struct Fixture {
  test::TempDir dir;
  sim::Machine m;
  Fixture() {
    for (const char *name : {"A.TXT", "B.TXT", "C.TXT"})
      dir.write(std::string("b/") + name, std::string("file ") + name);
    dir.write("c/QUILDO.CFG", "DISK1.LST\r\nDISK2.LST\r\n");
    dir.write("c/DISK1.LST", first_list());
    dir.write("c/DISK2.LST", "header\r\nC.TXT\r\n");
    fs::create_directories(dir.path / "d/FILES");
    m.drives = {
        {'B', dir.path / "b"}, {'C', dir.path / "c"}, {'D', dir.path / "d"}};
    m.tail = " B: D:\\FILES";
    m.keys = {0x1C0D, 0x1C0D};
  }
  std::vector<std::string> copied() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir.path / "d/FILES"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Which of the writes (counted from 1) of a whole run of the fixture, its
// standard output a file, went to standard output: the others are COPY's.
std::vector<int> standard_output_writes() {
  Fixture f;
  f.m.stdout_.kind = sim::Stream::file;
  test::run(f.m);
  std::vector<int> numbers;
  int n = 0;
  for (const sim::Call &c : f.m.calls)
    if (c.service == "write" && (++n, c.arguments.rfind("1 ", 0) == 0))
      numbers.push_back(n);
  return numbers;
}

// The screen's rows with something on them, trailing blanks cut.
std::vector<std::string> written_rows(const sim::Machine &m) {
  std::vector<std::string> rows;
  for (const std::string &r : test::screen_lines(m))
    if (!r.empty())
      rows.push_back(r);
  return rows;
}

std::vector<std::string> usage_after(std::vector<std::string> rows) {
  for (const std::string &u : test::usage_lines())
    rows.push_back(u);
  return rows;
}

const std::string prompt1 =
    "Insert DISK1 in Drive B: and Press a key when ready.";
const std::string prompt2 =
    "Insert DISK2 in Drive B: and Press a key when ready.";
const std::string quits = "<ESC> Quits.";
const std::string copying_a = "    Copying B:A.TXT        to D:\\FILES";
const std::string copying_b = "    Copying B:B.TXT        to D:\\FILES";
const std::string copying_c = "    Copying B:C.TXT        to D:\\FILES";

TEST(FaultTest, EachRefusalEndsTheWholeRunByItsRule) {
  struct Row {
    const char *name;
    void (*inject)(Fixture &);
    int exit_code;
    // Every row with something on it, top to bottom: the screen starts
    // blank, so nothing else may show.
    std::vector<std::string> screen;
    std::vector<std::string> copied;
  };
  const std::vector<std::string> all = {"A.TXT", "B.TXT", "C.TXT"};
  const std::vector<std::string> first = {"A.TXT"};
  const std::vector<std::string> disk1 = {"A.TXT", "B.TXT"};
  const std::vector<std::string> none;
  const std::vector<std::string> ended_diskette1 = {prompt1, quits, copying_a,
                                                    copying_b};
  const std::vector<std::string> complete = {
      prompt1, quits, copying_a, copying_b, prompt2, quits, copying_c};
  const Row rows[] = {
      // Opens: 1 QUILDO.CFG, 2 DISK1.LST, 3 and 4 COPY's of A.TXT and
      // B.TXT, 5 DISK2.LST, 6 COPY's of C.TXT.
      {"critical error opening the first list",
       [](Fixture &f) {
         f.m.faults.push_back({"open", 2, 0x53});
       },
       1, usage_after({}), none},
      {"critical error opening the second list",
       [](Fixture &f) {
         f.m.faults.push_back({"open", 5, 0x53});
       },
       1, usage_after(ended_diskette1), disk1},
      // Reads: 1 QUILDO.CFG, 2 and 4 the blocks of DISK1.LST, 3 COPY's of
      // A.TXT between them.
      {"critical error reading QUILDO.CFG",
       [](Fixture &f) {
         f.m.faults.push_back({"read", 1, 0x53});
       },
       1, usage_after({}), none},
      {"critical error reading mid-file",
       [](Fixture &f) {
         f.m.faults.push_back({"read", 4, 0x53});
       },
       1, usage_after({prompt1, quits, copying_a}), first},
      {"read refused mid-file",
       [](Fixture &f) {
         f.m.faults.push_back({"read", 4, 5});
       },
       1, usage_after({prompt1, quits, copying_a}), first},
      // Closes: COPY's two for each file (its source, then its target),
      // 1 to 4 for A.TXT and B.TXT, then 5 DISK1.LST, 6 and 7 for C.TXT,
      // 8 DISK2.LST, 9 QUILDO.CFG.
      {"critical error closing the first list",
       [](Fixture &f) {
         f.m.faults.push_back({"close", 5, 0x53});
       },
       1, usage_after(ended_diskette1), disk1},
      {"critical error closing QUILDO.CFG",
       [](Fixture &f) {
         f.m.faults.push_back({"close", 9, 0x53});
       },
       1, usage_after(complete), all},
      // The start of the interpreter, refused at the second entry.
      {"start refused: file not found",
       [](Fixture &f) {
         f.m.faults.push_back({"exec", 2, 2});
       },
       1, usage_after({prompt1, quits, copying_a, copying_b}), first},
      {"start refused: path not found",
       [](Fixture &f) {
         f.m.faults.push_back({"exec", 2, 3});
       },
       1, usage_after({prompt1, quits, copying_a, copying_b}), first},
      {"start refused: access denied",
       [](Fixture &f) {
         f.m.faults.push_back({"exec", 2, 5});
       },
       1, usage_after({prompt1, quits, copying_a, copying_b}), first},
      {"start refused: not enough memory",
       [](Fixture &f) {
         f.m.faults.push_back({"exec", 2, 8});
       },
       1, usage_after({prompt1, quits, copying_a, copying_b}), first},
      {"start refused: invalid format",
       [](Fixture &f) {
         f.m.faults.push_back({"exec", 2, 11});
       },
       1, usage_after({prompt1, quits, copying_a, copying_b}), first},
      // Resizes: 1 and 2 around the first command, 3 and 4 the second.
      {"memory not given back for want of memory: the run goes on",
       [](Fixture &f) {
         f.m.faults.push_back({"resize", 1, 8});
       },
       0, complete, all},
      {"memory taken back at the largest size DOS offers",
       [](Fixture &f) {
         f.m.faults.push_back({"resize", 2, 8});
       },
       0, complete, all},
      {"memory not taken back even at the largest size",
       [](Fixture &f) {
         f.m.faults.push_back({"resize", 2, 8});
         f.m.faults.push_back({"resize", 3, 8});
       },
       1, usage_after({prompt1, quits, copying_a}), first},
      {"memory given back refused, arena damaged, at the second command",
       [](Fixture &f) {
         f.m.faults.push_back({"resize", 3, 7});
       },
       1,
       {prompt1, quits, copying_a, copying_b, "DOS memory-arena error",
        "Hit any key to return to system"},
       first},
      {"memory taken back refused with another error, second command",
       [](Fixture &f) {
         f.m.faults.push_back({"resize", 4, 9});
       },
       1,
       {prompt1, quits, copying_a, copying_b, "Far heap corrupt",
        "Hit any key to return to system"},
       disk1},
      {"memory taken back holds only the texts in use",
       [](Fixture &f) {
         f.m.interpreter = [](const std::string &path,
                              const std::vector<u8> &tail, sim::Machine &pc) {
           pc.free_paragraphs = 0; // a resident program took all the rest
           return sim::start_program(pc, path, tail);
         };
       },
       1, usage_after({prompt1, quits, copying_a}), first},
      // A full disk behind standard output: every byte lost, the run goes on
      // (the machine refuses the writes; it has no short write), and the
      // screen is never drawn on. COPY's writes to D: count among them.
      {"standard output on a full disk",
       [](Fixture &f) {
         f.m.stdout_.kind = sim::Stream::file;
         for (int n : standard_output_writes())
           f.m.faults.push_back({"write", n, 5});
       },
       0,
       {},
       all},
  };
  for (const Row &r : rows) {
    Fixture f;
    r.inject(f);
    test::run(f.m);
    EXPECT_EQ(f.m.exit_code, r.exit_code) << r.name;
    EXPECT_EQ(written_rows(f.m), r.screen) << r.name;
    EXPECT_EQ(f.copied(), r.copied) << r.name;
    EXPECT_FALSE(f.m.critical_errors_taken) << r.name;
  }
}

// A call of COPY's refused by DOS, for B.TXT of 40,000 bytes, which COPY
// reads and writes in two blocks of 32 KB and less. COPY opens the source,
// creates the target, reads and writes each block, takes the source's
// date and time and sets them on the target, closes the source and then
// the target; B.TXT's are the second of each kind after the program's
// own. A refused call fails that copy alone: the file in D:\FILES is as
// it was before it, no part of B.TXT, so that the check finds the entry
// not restored, and the walk goes on with C.TXT.
TEST(FaultTest, ARefusedCallOfCopyFailsItsFileAlone) {
  struct Row {
    const char *name;
    const char *call;
    int nth;
    u16 error;
  };
  // Opens: 1 QUILDO.CFG, 2 DISK1.LST, 3 A.TXT, 4 B.TXT. Reads: 1
  // QUILDO.CFG, 2 DISK1.LST, 3 A.TXT, 4 the rest of DISK1.LST, 5 and 6
  // B.TXT. Writes: 1 A.TXT, 2 and 3 B.TXT. Closes: 1 and 2 A.TXT's, 3 and
  // 4 B.TXT's.
  const Row rows[] = {
      {"the second read of the source refused", "read", 6, 5},
      {"a read fault in the first block", "read", 5, 30},
      {"the first write refused", "write", 2, 5},
      {"the source not opened", "open", 4, 5},
      {"the target not created", "create", 2, 5},
      {"the date not set on the target", "set_file_time", 2, 5},
      {"the target not closed", "close", 4, 5},
  };
  const std::string big(40000, 'b');
  for (bool older : {false, true})
    for (const Row &r : rows) {
      std::string name = std::string(r.name) + (older ? ", over a file" : "");
      Fixture f;
      f.dir.write("b/B.TXT", big);
      if (older)
        f.dir.write("d/FILES/B.TXT", "an older B.TXT");
      f.m.faults.push_back({r.call, r.nth, r.error});
      test::run(f.m);
      EXPECT_EQ(f.m.exit_code, 3) << name;
      EXPECT_EQ(written_rows(f.m),
                (std::vector<std::string>{prompt1, quits, copying_a, copying_b,
                                          "    Not restored: B:B.TXT", prompt2,
                                          quits, copying_c}))
          << name;
      // Nothing else in D:\FILES: no half file, under any name.
      const std::vector<std::string> left =
          older ? std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}
                : std::vector<std::string>{"A.TXT", "C.TXT"};
      EXPECT_EQ(f.copied(), left) << name;
      if (older) {
        EXPECT_EQ(test::file_bytes(f.dir.path / "d/FILES/B.TXT"),
                  "an older B.TXT")
            << name;
      }
      EXPECT_TRUE(f.m.left_open.empty()) << name;
      EXPECT_EQ(f.m.not_restored.size(), 1u) << name;
      if (f.m.not_restored.size() != 1)
        continue; // the rows after it still run
      EXPECT_EQ(f.m.not_restored[0].file, "B.TXT") << name;
      EXPECT_EQ(f.m.not_restored[0].why,
                older ? Shortfall::size_differs
                      : Shortfall::missing_at_destination)
          << name;
    }
}

// The searches that check the copies, refused by DOS. The destination's
// search before the walk is what lets the walk start: refused, the run
// fails there. A refused search after a copy proves nothing, so the entry
// counts as not restored, and the walk goes on. Searches: 1 the
// destination D:\FILES, then for each entry, before its copy and again
// after it, the source and its file in D:\FILES; each of these searches
// ends with one next step.
TEST(FaultTest, ARefusedSearchIsNoProofOfACopy) {
  struct Row {
    const char *name;
    const char *call;
    int nth;
    u16 error;
    int exit_code;
    std::vector<std::string> screen; // every row written
    const char *entry;               // the one not restored, if any
  };
  const Row rows[] = {
      {"the destination's search refused", "find_first", 1, 5, 1,
       usage_after({}), nullptr},
      {"a critical error in the destination's search", "find_first", 1, 0x53, 1,
       usage_after({}), nullptr},
      {"the first entry's search of the source refused",
       "find_first",
       4,
       0x53,
       3,
       {prompt1, quits, copying_a, "    Not restored: B:A.TXT", copying_b,
        prompt2, quits, copying_c},
       "B:A.TXT"},
      {"the second entry's search of the destination refused",
       "find_first",
       9,
       5,
       3,
       {prompt1, quits, copying_a, copying_b, "    Not restored: B:B.TXT",
        prompt2, quits, copying_c},
       "B:B.TXT"},
      {"the next step of the last entry's search refused",
       "find_next",
       6,
       0x53,
       3,
       {prompt1, quits, copying_a, copying_b, prompt2, quits, copying_c,
        "    Not restored: B:C.TXT"},
       "B:C.TXT"},
  };
  for (const Row &r : rows) {
    Fixture f;
    f.m.faults.push_back({r.call, r.nth, r.error});
    test::run(f.m);
    EXPECT_EQ(f.m.exit_code, r.exit_code) << r.name;
    EXPECT_EQ(written_rows(f.m), r.screen) << r.name;
    if (r.exit_code == 1) {
      EXPECT_TRUE(f.m.execs.empty()) << r.name;
      EXPECT_TRUE(f.copied().empty()) << r.name;
      continue;
    }
    EXPECT_EQ(f.copied(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}))
        << r.name;
    ASSERT_EQ(f.m.not_restored.size(), 1u) << r.name;
    EXPECT_EQ(f.m.not_restored[0].entry, r.entry) << r.name;
    EXPECT_EQ(f.m.not_restored[0].why, Shortfall::search_refused) << r.name;
    EXPECT_EQ(f.m.not_restored[0].error, r.error) << r.name;
  }
}

// The string space runs out at each place that makes text, with lines long
// enough to fill it: the configuration line's label is kept while its
// diskette is walked, and the entry line beside it. Every such failure ends
// in the usage text with nothing of the text being made written. The check
// after the copy makes its paths there too, and the line of an entry not
// restored; the rows in pairs are the boundaries, two bytes apart.
TEST(FaultTest, TheStringSpaceRunsOutAtEachPlaceThatMakesText) {
  struct Row {
    const char *name;
    std::string configuration, list;
    int exit_code;
    bool prompted;                  // the prompt for the long label was shown
    std::vector<std::string> lines; // the lines written after the prompt
    bool on_b = false;              // ABCDEFGH.TXT is on the diskette
  };
  const std::string copying = "    Copying B:ABCDEFGH.TXT to D:\\FILES";
  const std::string not_restored = "    Not restored: B:ABCDEFGH.TXT";
  // Of the 36,864 bytes of string space, the command text takes 11, the
  // label (kept) 18,000 or 18,500, the entry line the rest.
  const Row rows[] = {
      {"the header line beside a long configuration line",
       long_label_line(18000) + "\r\n",
       std::string(18900, 'H') + "\r\n",
       1,
       false,
       {}},
      {"the prompt line for a label of 18,500 characters",
       long_label_line(18500) + "\r\n",
       "header\r\nA.TXT\r\n",
       1,
       false,
       {}},
      {"an entry line beside a label of 18,000 characters",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18900) + "\r\n",
       1,
       true,
       {}},
      {"the entry name of an 18,850-character entry line",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18850) + "\r\n",
       1,
       true,
       {}},
      {"the progress line of an 18,830-character entry line",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18830) + "\r\n",
       1,
       true,
       {}},
      {"the check of the copy of an 18,744-character entry line",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18744) + "\r\n",
       1,
       true,
       {copying},
       true},
      {"an 18,742-character entry line still fits",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18742) + "\r\n",
       0,
       true,
       {copying},
       true},
      {"the line of an 18,748-character entry not restored",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18748) + "\r\n",
       1,
       true,
       {copying}},
      {"the line of an 18,746-character entry not restored still fits",
       long_label_line(18000) + "\r\n",
       "header\r\n" + long_entry(18746) + "\r\n",
       3,
       true,
       {copying, not_restored}},
  };
  for (const Row &r : rows) {
    Fixture f;
    if (r.on_b)
      f.dir.write("b/ABCDEFGH.TXT", "the file");
    f.dir.write("c/QUILDO.CFG", r.configuration);
    f.dir.write("c/DISK1.LST", r.list);
    test::run(f.m);
    EXPECT_EQ(f.m.exit_code, r.exit_code) << r.name;
    // The long name itself is a good one: its list was opened.
    EXPECT_NE(std::find_if(f.m.calls.begin(), f.m.calls.end(),
                           [](const sim::Call &c) {
                             return c.service == "open" &&
                                    c.arguments == "C:\\DISK1.LST 40";
                           }),
              f.m.calls.end())
        << r.name;
    // Every row the run wrote, the prompt's wrapped at 80 columns; a
    // failure ends with the usage text, a finished diskette with a blank
    // line. Of the text window's 24 rows the last is where the output
    // stands, blank; the 23 above show the last rows written.
    std::vector<std::string> all;
    if (r.prompted) {
      std::string label = r.configuration.substr(0, r.configuration.find('.'));
      std::string prompt =
          "Insert " + label + " in Drive B: and Press a key when ready.";
      for (std::size_t at = 0; at < prompt.size(); at += 80)
        all.push_back(prompt.substr(at, 80));
      all.push_back(quits);
    }
    all.insert(all.end(), r.lines.begin(), r.lines.end());
    if (r.exit_code == 1)
      all.insert(all.end(), test::usage_lines().begin(),
                 test::usage_lines().end());
    else
      all.push_back("");
    std::vector<std::string> shown;
    for (std::size_t i = all.size() > 23 ? all.size() - 23 : 0; i < all.size();
         ++i)
      if (!all[i].empty())
        shown.push_back(all[i]);
    EXPECT_EQ(written_rows(f.m), shown) << r.name;
  }
}

} // namespace
