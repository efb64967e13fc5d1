// The 29h parser under both rule sets, one row per rule that tells them apart
// or that the program leans on (three calls over "Copy src dst /V > NUL").
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/dos/file_name_parser.h"

namespace {

using sim::Flavour;

constexpr u32 drives_abcdz = 0b1111 | 1u << 25;
constexpr u8 drive_c = 2;

struct Row {
  const char *what;
  Flavour flavour;
  const char *text;
  u8 options;
  u8 drive_before;
  const char *name_before; // name and extension, 11 bytes
  u8 drive_after;
  const char *name_after;
  u8 al;
  std::size_t used;
};

const Row rows[] = {
    {"command word", Flavour::dosbox, "Copy B:FILE.TXT D:\\F", 0x01, 0,
     "           ", 0, "COPY       ", 0, 4},
    {"source", Flavour::dosbox, " B:FILE.TXT D:\\F", 0x00, 0, "           ", 2,
     "FILE    TXT", 0, 11},
    {"DOSBox keeps \\ in a name", Flavour::dosbox, " D:\\FILES /V", 0x00, 0,
     "           ", 4, "\\FILES     ", 0, 9},
    {"MS-DOS ends a name at \\", Flavour::ms_dos, " D:\\FILES /V", 0x00, 0,
     "           ", 4, "           ", 0, 3},
    {"star in the name", Flavour::dosbox, "*.TXT", 0x00, 0, "           ", 0,
     "????????TXT", 1, 5},
    {"DOSBox: star in the extension is no wildcard", Flavour::dosbox, "A.*",
     0x00, 0, "           ", 0, "A       ???", 0, 3},
    {"MS-DOS: star in the extension is one", Flavour::ms_dos, "A.*", 0x00, 0,
     "           ", 0, "A       ???", 1, 3},
    {"question mark", Flavour::dosbox, "A?.B", 0x00, 0, "           ", 0,
     "A?      B  ", 1, 4},
    {"DOSBox stops after eight", Flavour::dosbox, "ABCDEFGHIJ.TXT", 0x00, 0,
     "           ", 0, "ABCDEFGH   ", 0, 8},
    {"MS-DOS reads past eight", Flavour::ms_dos, "ABCDEFGHIJ.TXT", 0x00, 0,
     "           ", 0, "ABCDEFGHTXT", 0, 14},
    {"DOSBox: star ends the field", Flavour::dosbox, "A*B.C", 0x00, 0,
     "           ", 0, "A???????   ", 1, 2},
    {"MS-DOS: star reads on", Flavour::ms_dos, "A*B.C", 0x00, 0, "           ",
     0, "A???????C  ", 1, 5},
    {"lower case", Flavour::dosbox, "b:read.me", 0x00, 0, "           ", 2,
     "READ    ME ", 0, 9},
    // Code page 437's lower-case e acute, 82h, is its capital, 90h.
    {"DOSBox: a national letter", Flavour::dosbox, "caf\x82.txt", 0x00, 0,
     "           ", 0, "CAF\x90    TXT", 0, 8},
    {"MS-DOS: a national letter", Flavour::ms_dos, "caf\x82.txt", 0x00, 0,
     "           ", 0, "CAF\x90    TXT", 0, 8},
    {"DOSBox: invalid drive", Flavour::dosbox, "Q:X", 0x00, 0, "           ", 0,
     "X          ", 0xFF, 3},
    {"MS-DOS: invalid drive keeps its number", Flavour::ms_dos, "Q:X", 0x00, 0,
     "           ", 17, "X          ", 0xFF, 3},
    {"one separator skipped", Flavour::dosbox, ";X", 0x01, 0, "           ", 0,
     "X          ", 0, 2},
    {"separator without option 1", Flavour::dosbox, ";X", 0x00, 0,
     "           ", 0, "           ", 0, 0},
    {"MS-DOS skips blanks before the separator", Flavour::ms_dos, "  ,X", 0x01,
     0, "           ", 0, "X          ", 0, 4},
    {"blanks always skipped", Flavour::dosbox, " \tA", 0x00, 0, "           ",
     0, "A          ", 0, 3},
    {"DOSBox: kept drive of 0 becomes the current one", Flavour::dosbox, "X",
     0x02, 0, "           ", 3, "X          ", 0, 1},
    {"MS-DOS: kept drive stays", Flavour::ms_dos, "X", 0x02, 0, "           ",
     0, "X          ", 0, 1},
    {"DOSBox: empty text blanks even a kept name", Flavour::dosbox, "", 0x0E, 4,
     "OLDNAME EXT", 4, "        EXT", 0, 0},
    {"MS-DOS: empty text keeps what was asked", Flavour::ms_dos, "", 0x0E, 4,
     "OLDNAME EXT", 4, "OLDNAME EXT", 0, 0},
    {"a lone dot", Flavour::dosbox, ".", 0x00, 0, "           ", 0,
     ".          ", 0, 1},
    {"every option bit: the extension is kept", Flavour::dosbox, " D:\\F", 0xFF,
     2, "OLDNAME EXT", 4, "\\F      EXT", 0, 5},
};

TEST(FileNameParser, FollowsTheRulesOfEachSystem) {
  for (const Row &r : rows) {
    u8 fcb[37];
    std::memset(fcb, 0xAA, sizeof fcb);
    fcb[0] = r.drive_before;
    std::memcpy(fcb + 1, r.name_before, 11);
    sim::ParseResult got = sim::parse_file_name(r.flavour, r.text, r.options,
                                                fcb, drives_abcdz, drive_c);
    EXPECT_EQ(fcb[0], r.drive_after) << r.what;
    EXPECT_EQ(std::string(fcb + 1, fcb + 12), r.name_after) << r.what;
    EXPECT_EQ(got.al, r.al) << r.what;
    EXPECT_EQ(got.used, r.used) << r.what;
  }
}

TEST(FileNameParser, OnlyMsDosClearsTheBytesAfterTheName) {
  for (Flavour f : {Flavour::dosbox, Flavour::ms_dos}) {
    u8 fcb[37];
    std::memset(fcb, 0xAA, sizeof fcb);
    sim::parse_file_name(f, "A.B", 0, fcb, drives_abcdz, drive_c);
    u8 want = f == Flavour::ms_dos ? 0 : 0xAA;
    for (int i = 12; i < 16; ++i)
      EXPECT_EQ(fcb[i], want) << "byte " << i;
    EXPECT_EQ(fcb[16], 0xAA);
  }
}

} // namespace
