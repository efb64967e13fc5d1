// The disk prompt and the key read: the key table on both BIOS function
// sets, the choice between them, typed-ahead keys, and a redirected
// standard input.
#include <cstdio>

#include <gtest/gtest.h>

#include "harness.h"
#include "prompt/key_read.h"

namespace {

using test::screen_lines;

// What a key gives: "" when discarded, else its characters in hex.
std::string characters(u16 key, bool enhanced) {
  // The count says what the key gave: 0 for a discarded key, 1 for a plain character, 2 for a zero
  // byte and the scan code. F1, 3B00h, fills both bytes and comes out as "003B".
  u8 out[2] = {};
  u16 n = key_characters_of(key, enhanced, out);
  std::string s;
  for (u16 i = 0; i < n; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", out[i]);
    s += hex;
  }
  return s;
}

TEST(KeyTable, KeysGiveTheirCharactersOrNothing) {
  struct Row {
    const char *name;
    u16 key;
    const char *standard; // with functions 00h/01h
    const char *enhanced; // with functions 10h/11h
  };
  // A key word has the scan code in its high byte and the character in its low byte. With the
  // enhanced functions a low byte of E0h or F0h only marks an extended key, so grey Up, 48E0h,
  // gives 00 48; the standard ones hand out E0 as a character. With scan code 0 behind the mark
  // nothing is left to give, so 00E0h is discarded there.
  constexpr Row rows[] = {
      {"Enter", 0x1C0D, "0D", "0D"},
      {"letter", 0x1E61, "61", "61"},
      {"ESC", 0x011B, "1B", "1B"},
      {"Ctrl-[", 0x1A1B, "1B", "1B"},
      {"Ctrl-C", 0x2E03, "03", "03"},
      {"Alt-keypad 255", 0x00FF, "FF", "FF"},
      {"FDh", 0x00FD, "", ""},
      {"Ctrl-Break", 0x0000, "", ""},
      {"Ctrl-2", 0x0300, "0003", "0003"},
      {"Shift-Tab", 0x0F00, "000F", "000F"},
      {"Alt-Q", 0x1000, "0010", "0010"},
      {"Alt-P", 0x1900, "0019", "0019"},
      {"Alt-[", 0x1A00, "", ""},
      {"Alt-A", 0x1E00, "001E", "001E"},
      {"Alt-L", 0x2600, "0026", "0026"},
      {"Alt-;", 0x2700, "", ""},
      {"Alt-Z", 0x2C00, "002C", "002C"},
      {"Alt-M", 0x3200, "0032", "0032"},
      {"Alt-,", 0x3300, "", ""},
      {"F1", 0x3B00, "003B", "003B"},
      {"F10", 0x4400, "0044", "0044"},
      {"Home", 0x4700, "0047", "0047"},
      {"PgUp", 0x4900, "0049", "0049"},
      {"keypad 5", 0x4C00, "", ""},
      {"Right", 0x4D00, "004D", "004D"},
      {"keypad +", 0x4E00, "", ""},
      {"End", 0x4F00, "004F", "004F"},
      {"Ctrl-PgUp", 0x8400, "0084", "0084"},
      {"F12 forms end", 0x8C00, "008C", "008C"},
      {"Ctrl-Up", 0x8D00, "", ""},
      {"Alt-Backspace", 0x0E00, "", ""},
      {"grey Up", 0x48E0, "E0", "0048"},
      {"F0h with a scan", 0x10F0, "F0", "0010"},
      {"Alt-keypad 224", 0x00E0, "E0", ""},
      {"Alt-keypad 240", 0x00F0, "F0", ""},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(characters(r.key, false), r.standard) << r.name;
    EXPECT_EQ(characters(r.key, true), r.enhanced) << r.name << " enhanced";
  }
}

// Every scan code of a key without a character, judged by the keys that
// answer a prompt, group by group; every other scan code is discarded.
TEST(KeyTable, EachScanCodeOfAKeyWithoutACharacterAnswersOrIsDiscarded) {
  struct Keys {
    const char *name;
    int first, last; // their scan codes
  };
  // Both ends of a range belong to it. What lies between the ranges must be discarded, such as
  // 4Ah, 4Ch and 4Eh, and so must 00h and everything from 8Dh up.
  constexpr Keys answering[] = {
      {"Ctrl-2", 0x03, 0x03},
      {"Shift-Tab", 0x0F, 0x0F},
      {"Alt with Q to P", 0x10, 0x19},
      {"Alt with A to L", 0x1E, 0x26},
      {"Alt with Z to M", 0x2C, 0x32},
      {"F1 to F10", 0x3B, 0x44},
      {"Home, Up, PgUp", 0x47, 0x49},
      {"Left", 0x4B, 0x4B},
      {"Right", 0x4D, 0x4D},
      {"End, Down, PgDn, Ins, Del", 0x4F, 0x53},
      {"Shift, Ctrl and Alt with F1 to F10", 0x54, 0x71},
      {"Ctrl with PrtSc, Left, Right, End, PgDn, Home", 0x72, 0x77},
      {"Alt with 1 to 9, 0, -, =", 0x78, 0x83},
      {"Ctrl-PgUp", 0x84, 0x84},
      {"F11, F12 and their Shift, Ctrl and Alt forms", 0x85, 0x8C},
  };
  for (int scan = 0; scan < 256; ++scan) {
    const char *name = nullptr;
    for (const Keys &k : answering)
      if (scan >= k.first && scan <= k.last)
        name = k.name;
    char hex[5];
    std::snprintf(hex, sizeof hex, "00%02X", scan);
    std::string want = name ? hex : "";
    u16 key = static_cast<u16>(scan << 8);
    EXPECT_EQ(characters(key, false), want) << "scan " << scan;
    // The marks are tried with the enhanced functions only, since the standard ones take E0h and
    // F0h as characters. Scan code 0 keeps to the rule as well: it is in no range, and 0000h,
    // 00E0h and 00F0h all give nothing.
    for (u16 prefix : {u16{0x00}, u16{0xE0}, u16{0xF0}})
      EXPECT_EQ(characters(static_cast<u16>(key | prefix), true), want)
          << "scan " << scan << " after " << prefix << ", enhanced";
  }
}

// Sets up whole runs in which the number of copies started tells how many prompts were answered,
// as each diskette has one entry.
struct PromptTest : ::testing::Test {
  test::TempDir dir;
  // Diskettes 1 to n, each with one entry FILEn.TXT, which is on B:.
  sim::Machine machine(int diskettes, std::vector<u16> keys) {
    std::string cfg;
    for (int n = 1; n <= diskettes; ++n) {
      std::string list = "DISK" + std::to_string(n) + ".LST";
      cfg += list + "\r\n";
      std::string file = "FILE" + std::to_string(n) + ".TXT";
      dir.write(list, "header\r\n" + file + "\r\n");
      dir.write("b/" + file, file);
    }
    dir.write("QUILDO.CFG", cfg);
    sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
    m.keys.assign(keys.begin(), keys.end());
    return m;
  }
};

std::vector<std::string> prompt_rows(const std::string &label) {
  return {"Insert " + label + " in Drive B: and Press a key when ready.",
          "<ESC> Quits."};
}

TEST_F(PromptTest, ThePromptIsYellowAndWhiteAndWhatFollowsGrey) {
  sim::Machine m = machine(1, {0x1C0D});
  test::run(m);
  EXPECT_EQ(m.exit_code, 0);
  std::vector<std::string> lines = screen_lines(m);
  EXPECT_EQ(lines[0], prompt_rows("DISK1")[0]);
  EXPECT_EQ(lines[1], prompt_rows("DISK1")[1]);
  // The name is padded to 12 characters, the longest 8.3 name, before the blank and "to":
  // FILE1.TXT has 9, so four blanks follow it.
  EXPECT_EQ(lines[2], "    Copying B:FILE1.TXT    to D:\\FILES");
  EXPECT_EQ(test::attribute(m, 1, 1), 0x0E);
  // The prompt for DISK1 is 52 characters long, so column 52 holds its full stop and column 53 is
  // the first cell past it, which must keep the grey of 07h.
  EXPECT_EQ(test::attribute(m, 1, 52), 0x0E);
  EXPECT_EQ(test::attribute(m, 1, 53), 0x07);
  EXPECT_EQ(test::attribute(m, 2, 1), 0x0F);
  EXPECT_EQ(test::attribute(m, 3, 5), 0x07);
  EXPECT_TRUE(m.keys.empty());
}

TEST_F(PromptTest, AnEmptyLabelLeavesTwoBlanks) {
  dir.write("QUILDO.CFG", ".LST\r\n");
  dir.write(".LST", "header\r\n");
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.keys = {0x1C0D};
  m.flavour = sim::Flavour::ms_dos;
  test::run(m);
  // ".LST" is no file name DOS accepts: the open fails before any prompt.
  EXPECT_EQ(screen_lines(m)[0], "Syntax Error.");

  // The label is the text before the first dot, so "..\ROOT.LST" has an empty one and yet is a
  // good name: from SUB it leads to ROOT.LST in the root. The prompt then has the blank on either
  // side of the label and nothing between.
  dir.write("QUILDO.CFG", "..\\ROOT.LST\r\n");
  std::filesystem::create_directory(dir.path / "SUB");
  dir.write("ROOT.LST", "header\r\n");
  sim::Machine sub = test::machine_on(dir, " B: D:\\FILES");
  // Directories are indexed by drive from A: as 0, so 2 is C:. The program looks for QUILDO.CFG in
  // the current directory, which is why the file is moved into SUB below.
  sub.current_dir[2] = "SUB";
  std::rename((dir.path / "QUILDO.CFG").c_str(),
              (dir.path / "SUB" / "QUILDO.CFG").c_str());
  sub.keys = {0x1C0D};
  test::run(sub);
  EXPECT_EQ(screen_lines(sub)[0],
            "Insert  in Drive B: and Press a key when ready.");
}

TEST_F(PromptTest, TypedAheadKeysAnswerPromptsInOrderAndEscEndsTheRun) {
  // F1 answers the first prompt, Up the second and ESC the third, all waiting before the run
  // starts. Thus two diskettes are copied and the run ends with exit code 2.
  sim::Machine m = machine(3, {0x3B00, 0x4800, 0x011B});
  test::run(m);
  EXPECT_EQ(m.exit_code, 2);
  // Each finished diskette takes four rows: two of prompt, one of progress and a blank one. So the
  // prompts start at indexes 0, 4 and 8, and the quit line of the third is at 9.
  std::vector<std::string> lines = screen_lines(m);
  EXPECT_EQ(lines[4], prompt_rows("DISK2")[0]);
  EXPECT_EQ(lines[6], "    Copying B:FILE2.TXT    to D:\\FILES");
  EXPECT_EQ(lines[8], prompt_rows("DISK3")[0]);
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(m.execs.size(), 2u);
  EXPECT_TRUE(m.left_open.empty());
  // The cursor comes back on the row after the quit line.
  EXPECT_EQ(m.display.cursor_row[0], 10);
  EXPECT_EQ(m.display.cursor_type, 0x0607);
}

TEST_F(PromptTest, DiscardedKeysNeverAnswerThePrompt) {
  // Six keys that give no character stand before ESC. Had one of them answered, the copy would
  // have started; the empty queue at the end shows that they were taken off and not left waiting.
  sim::Machine m =
      machine(1, {0x0000, 0x00FD, 0x4C00, 0x0E00, 0x8D00, 0x00E0, 0x011B});
  test::run(m);
  EXPECT_EQ(m.exit_code, 2);
  EXPECT_TRUE(m.execs.empty());
  EXPECT_TRUE(m.keys.empty());
}

// F11 reaches the program only through the enhanced functions; the old ones
// drop it, so ESC answers instead.
TEST_F(PromptTest, TheEnhancedFunctionsNeedTheKeyboardAndTheBios) {
  struct Row {
    u8 flags3, model;
    bool enhanced;
  };
  // Both conditions must hold: bit 10h of the keyboard flags, and one of the model bytes FCh, F8h
  // or FEh. EFh has every bit but that one, so it shows that no other flag will do.
  constexpr Row rows[] = {{0x10, 0xFC, true},  {0x10, 0xF8, true},
                          {0x10, 0xFE, true},  {0x10, 0xFD, false},
                          {0x10, 0xFF, false}, {0x00, 0xFC, false},
                          {0xEF, 0xFC, false}};
  for (const Row &r : rows) {
    sim::Machine m = machine(1, {0x8500, 0x011B});
    m.keyboard_flags3 = r.flags3;
    m.model_byte = r.model;
    test::run(m);
    // With the enhanced functions F11 answers the only prompt and the run completes with 0; ESC is
    // then left over. Without them ESC is the first key seen and ends the run with 2.
    EXPECT_EQ(m.exit_code, r.enhanced ? 0 : 2)
        << std::hex << int(r.flags3) << " " << int(r.model);
  }
}

TEST_F(PromptTest, ARedirectedStandardInputAnswersByteByByte) {
  struct Row {
    const char *name;
    std::string bytes;
    sim::Stream::Kind kind;
    size_t copies;
    int exit_code;
  };
  // Three diskettes need three answers. Each byte is one, so CR and LF answer two prompts, and the
  // third finds the input at its end. That end quits like ESC, with exit code 2; NUL is at its end
  // from the start and nothing is copied.
  const Row rows[] = {
      {"A, B, ESC", "AB\x1B", sim::Stream::file, 2, 2},
      {"a line end answers two", "\r\n", sim::Stream::file, 2, 2},
      {"enough", "ABC", sim::Stream::file, 3, 0},
      {"runs out", "A", sim::Stream::file, 1, 2},
      {"NUL", "", sim::Stream::nul, 0, 2},
  };
  for (const Row &r : rows) {
    // The one Enter on the keyboard is bait: if the program fell back to the keyboard when the
    // input ran out, it would be gone and one more diskette copied.
    sim::Machine m = machine(3, {0x1C0D});
    m.flavour = sim::Flavour::ms_dos;
    m.stdin_.kind = r.kind;
    m.stdin_.bytes.assign(r.bytes.begin(), r.bytes.end());
    test::run(m);
    EXPECT_EQ(m.execs.size(), r.copies) << r.name;
    EXPECT_EQ(m.exit_code, r.exit_code) << r.name;
    EXPECT_EQ(m.keys.size(), 1u) << r.name << ": the keyboard is not read";
    std::vector<std::string> lines = screen_lines(m);
    // Running out of input counts as quitting, not as a failure, so the usage text must not
    // appear.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Syntax Error."), 0)
        << r.name;
  }
}

} // namespace
