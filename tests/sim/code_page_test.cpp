// The code pages the simulated DOS names files in: the tables built from the
// host's iconv and case mapping, held to the printed charts of each code
// page, and the ways between DOS bytes and host text.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_rules.h"
#include "support/code_page.h"

namespace {

TEST(CodePage, EachByteIsItsCharacterAndUpperCasesWithinThePage) {
  struct Row {
    u16 page;
    unsigned byte;
    char32_t character;
    unsigned upper; // DOS's upper case of byte
  };
  // From the code pages' charts: a capital is taken only where the page
  // holds it.
  constexpr Row rows[] = {
      {437, 0x82, U'é', 0x90}, {437, 0x90, U'É', 0x90}, {437, 0x81, U'ü', 0x9A},
      {437, 0x87, U'ç', 0x80}, {437, 0xA4, U'ñ', 0xA5}, {437, 0xA0, U'á', 0xA0},
      {437, 0xE1, U'ß', 0xE1}, {437, 0xC4, U'─', 0xC4}, {850, 0xA0, U'á', 0xB5},
      {850, 0xC6, U'ã', 0xC7}, {850, 0xE5, U'Õ', 0xE5}, {850, 0xEC, U'ý', 0xED},
      {852, 0xA5, U'ą', 0xA4}, {852, 0x88, U'ł', 0x9D}, {857, 0x8D, U'ı', 'I'},
      {866, 0xA6, U'ж', 0x86}, {866, 0xE5, U'х', 0x95}, {866, 0xF1, U'ё', 0xF0},
      {737, 0x98, U'α', 0x80}, {737, 0xE0, U'ω', 0x97}, {860, 0x84, U'ã', 0x8E},
      {865, 0x9B, U'ø', 0x9D}, {861, 0x8C, U'ð', 0x8B}, {863, 0x87, U'ç', 0x80},
  };
  for (const Row &r : rows) {
    test::InCodePage in(r.page);
    std::string what = "code page " + std::to_string(r.page) + " byte " +
                       std::to_string(r.byte);
    EXPECT_EQ(sim::code_page().number, r.page) << what;
    EXPECT_EQ(sim::code_page().high[r.byte - 0x80], r.character) << what;
    EXPECT_EQ(static_cast<u8>(sim::upper(static_cast<char>(r.byte))), r.upper)
        << what;
    EXPECT_EQ(sim::upper('q'), 'Q') << what;
  }
}

TEST(CodePage, OnlyTheDosCodePagesAreKnown) {
  sim::CodePage page;
  for (u16 n : sim::dos_code_pages())
    EXPECT_EQ(sim::load_code_page(n, &page), "") << n;
  for (u16 n : {u16{0}, u16{1}, u16{1252}, u16{65001}, u16{28591}})
    EXPECT_NE(sim::load_code_page(n, &page), "") << n;
}

TEST(CodePage, DosBytesReadAsTheirCharacters) {
  struct Row {
    u16 page;
    const char *dos, *text;
  };
  const Row rows[] = {
      {437, "CAF\x90.TXT", "CAFÉ.TXT"},
      {850, "A\x80\xC7O", "AÇÃO"},
      {866, "\x86\x93\x8A", "ЖУК"},
      {437, "TAB\tCR\rDEL\x7F", "TAB\\x09CR\\x0DDEL\\x7F"},
      {857, "\xD5\x80", "\\xD5Ç"}, // D5h is no character of 857
      {437, "\xEF\xBB\xBF", "∩╗┐"},
  };
  for (const Row &r : rows) {
    test::InCodePage in(r.page);
    EXPECT_EQ(sim::readable_dos_text(r.dos), r.text) << r.text;
  }
}

TEST(CodePage, HostNamesAndDosBytesBothWays) {
  struct Row {
    u16 page;
    const char *host;
    bool whole;
    const char *dos; // with _ for what the page lacks
  };
  const Row rows[] = {
      {437, "café.txt", true, "caf\x82.txt"},
      {437, "жук", false, "___"},
      {866, "жук", true, "\xA6\xE3\xAA"},
      {437, "caf\xE9.txt", false, "caf_.txt"}, // Latin-1, no UTF-8
      {437, "cafe\xCC\x81", false, "cafe_"},   // é decomposed: U+0301
      {437, "\xC0\xAF", false, "__"},          // an overlong "/"
      {437, "\xED\xA0\x80", false, "___"},     // a surrogate
      {437, "\xE2\x94", false, "__"},          // cut short
      {437, "€", false, "_"},
      {858, "€", true, "\xD5"},
  };
  for (const Row &r : rows) {
    test::InCodePage in(r.page);
    std::string dos, host;
    EXPECT_EQ(sim::dos_bytes_of_host(r.host, &dos), r.whole) << r.host;
    EXPECT_EQ(dos, r.dos) << r.host;
    if (r.whole) {
      EXPECT_TRUE(sim::host_name_of_dos(dos, &host)) << r.host;
      EXPECT_EQ(host, r.host);
    }
  }
  test::InCodePage in(857);
  std::string host;
  EXPECT_FALSE(sim::host_name_of_dos("A\xD5", &host));
}

TEST(CodePage, TextWrittenInUtf8IsTold) {
  struct Row {
    const char *bytes;
    bool utf8;
  };
  const Row rows[] = {
      {"CAFÉ.TXT", true},          {"жук.txt", true},
      {"CAF\x90.TXT", false},      {"README.TXT", false},
      {"caf\xC3", false},          {"\xC0\x80", false},
      {"\xF4\x90\x80\x80", false}, {"\xEF\xBB\xBFX", true},
  };
  for (const Row &r : rows)
    EXPECT_EQ(sim::utf8_with_high_bytes(r.bytes), r.utf8) << r.bytes;
}

} // namespace
