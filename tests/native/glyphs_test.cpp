// The PC character set on the terminal, checked against the C library's own
// code page 437 where it has one, and for what a terminal needs: one
// column per glyph, every byte told apart, typed characters back to bytes.
#include <clocale>
#include <cwchar>
#include <iconv.h>
#include <set>

#include <gtest/gtest.h>

#include "native/terminal/glyphs.h"

using native::glyph_of;

namespace {

char32_t reference_glyph(u8 c) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  char in = static_cast<char>(c);
  char32_t out = 0;
  char *ip = &in, *op = reinterpret_cast<char *>(&out);
  std::size_t il = 1, ol = sizeof out;
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return out;
}

} // namespace

TEST(Glyphs, HighHalfIsCodePage437) {
  for (unsigned c = 0x80; c <= 0xFE; ++c)
    EXPECT_EQ(glyph_of(static_cast<u8>(c)), reference_glyph(static_cast<u8>(c)))
        << std::hex << c;
}

TEST(Glyphs, ControlsShowTheirRomGlyphs) {
  struct Row {
    u8 byte;
    char32_t glyph;
  };
  constexpr Row rows[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},
      {0x10, U'►'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '},
      {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0xFF, U' '},
  };
  for (const Row &r : rows)
    EXPECT_EQ(glyph_of(r.byte), r.glyph) << std::hex << int{r.byte};
}

TEST(Glyphs, EveryByteTakesOneColumnAndOnlyBlanksLookAlike) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (unsigned c = 0; c <= 0xFF; ++c) {
    char32_t g = glyph_of(static_cast<u8>(c));
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << std::hex << c;
    if (c != 0x00 && c != 0xFF) {
      EXPECT_TRUE(seen.insert(g).second) << "twice: " << std::hex << c;
    }
  }
}

TEST(Glyphs, TypedCharactersComeBackAsTheirBytes) {
  for (unsigned c = 1; c < 0xFF; ++c) {
    u8 back = 0;
    ASSERT_TRUE(native::pc_byte_of(glyph_of(static_cast<u8>(c)), &back));
    EXPECT_EQ(back, c);
  }
  u8 none = 0;
  EXPECT_FALSE(native::pc_byte_of(U'€', &none));
}

TEST(Glyphs, Utf8) {
  struct Row {
    char32_t glyph;
    const char *bytes;
  };
  constexpr Row rows[] = {
      {U'A', "A"},
      {U'é', "\xC3\xA9"},
      {U'═', "\xE2\x95\x90"},
      {U'😀', "\xF0\x9F\x98\x80"},
  };
  for (const Row &r : rows) {
    char out[4];
    int n = native::utf8_of(r.glyph, out);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), r.bytes);
  }
}
