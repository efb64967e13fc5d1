#include "platform/sim/rules/code_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

namespace sim {

namespace {

constexpr u16 known[] = {437, 737, 775, 850, 852, 855, 857, 858,
                         860, 861, 862, 863, 864, 865, 866, 869};

// One character of UTF-8 from *at: false for a byte that starts none (a
// stray continuation, an overlong form, a surrogate, beyond U+10FFFF, a
// sequence cut short), *at then past that one byte.
bool next_character(std::string_view s, std::size_t *at, char32_t *c) {
  auto byte = [&s](std::size_t i) { return static_cast<u8>(s[i]); };
  u8 first = byte(*at);
  *c = first;
  int more = first < 0x80   ? 0
             : first < 0xC2 ? -1
             : first < 0xE0 ? 1
             : first < 0xF0 ? 2
             : first < 0xF5 ? 3
                            : -1;
  auto length = static_cast<std::size_t>(more + 1);
  if (more <= 0 || s.size() - *at < length) {
    ++*at;
    return more == 0;
  }
  char32_t v = first & (0x3F >> more);
  for (std::size_t i = 1; i < length; ++i) {
    u8 b = byte(*at + i);
    if ((b & 0xC0) != 0x80) {
      ++*at;
      return false;
    }
    v = v << 6 | (b & 0x3F);
  }
  constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (v < least[more] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    ++*at;
    return false;
  }
  *at += length;
  *c = v;
  return true;
}

void append_utf8(char32_t g, std::string *out) {
  auto put = [out](char32_t v) { out->push_back(static_cast<char>(v)); };
  if (g < 0x80) {
    put(g);
  } else if (g < 0x800) {
    put(0xC0 | g >> 6);
    put(0x80 | (g & 0x3F));
  } else if (g < 0x10000) {
    put(0xE0 | g >> 12);
    put(0x80 | (g >> 6 & 0x3F));
    put(0x80 | (g & 0x3F));
  } else {
    put(0xF0 | g >> 18);
    put(0x80 | (g >> 12 & 0x3F));
    put(0x80 | (g >> 6 & 0x3F));
    put(0x80 | (g & 0x3F));
  }
}

// The byte that is character c in page, or 0 when the page lacks it.
u8 byte_of(const CodePage &page, char32_t c) {
  if (c < 0x80)
    return static_cast<u8>(c);
  auto end = page.by_character.begin() +
             static_cast<std::ptrdiff_t>(page.by_character_count);
  auto it = std::lower_bound(
      page.by_character.begin(), end, c,
      [](const std::pair<char32_t, u8> &p, char32_t v) { return p.first < v; });
  return it != end && it->first == c ? it->second : 0;
}

// The iconv converter from page number to UTF-32, under either name the
// host may know it by.
iconv_t converter_of(u16 number) {
  for (const char *form : {"IBM%u", "CP%u"}) {
    char name[16];
    std::snprintf(name, sizeof name, form, unsigned{number});
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd != reinterpret_cast<iconv_t>(-1))
      return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

// The character that byte b is through cd, or 0 when it is none.
char32_t character_of(iconv_t cd, u8 b) {
  char in[1] = {static_cast<char>(b)};
  unsigned char out[8] = {};
  char *from = in, *to = reinterpret_cast<char *>(out);
  std::size_t in_left = 1, out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &from, &in_left, &to, &out_left) == static_cast<size_t>(-1) ||
      sizeof out - out_left != 4)
    return 0;
  char32_t c =
      static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  // A byte that stands for a control character names nothing.
  return c < 0x20 || (c >= 0x7F && c < 0xA0) ? 0 : c;
}

// DOS upper-cases a letter to its capital when the code page holds one,
// by the host's Unicode case mapping.
std::string fill_upper(CodePage *page) {
  static const locale_t unicode =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!unicode)
    return "the host has no locale C.UTF-8 for its case mapping";
  for (unsigned b = 0; b < 256; ++b)
    page->upper[b] = static_cast<u8>(b >= 'a' && b <= 'z' ? b - 32 : b);
  for (unsigned b = 0x80; b < 0x100; ++b) {
    char32_t c = page->high[b - 0x80];
    if (c == 0)
      continue;
    auto capital =
        static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode));
    u8 to = capital != c ? byte_of(*page, capital) : 0;
    if (to != 0) // 857's dotless i has its capital in ASCII
      page->upper[b] = to;
  }
  return "";
}

// The code page in use, once there is one.
CodePage current;
bool chosen = false;

} // namespace

std::span<const u16> dos_code_pages() { return known; }

std::string load_code_page(u16 number, CodePage *page) {
  *page = CodePage{};
  if (std::find(std::begin(known), std::end(known), number) == std::end(known))
    return "no DOS code page that the machine knows";
  iconv_t cd = converter_of(number);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return "the host's iconv does not know it";
  page->number = number;
  for (unsigned b = 0x80; b < 0x100; ++b) {
    char32_t c = character_of(cd, static_cast<u8>(b));
    page->high[b - 0x80] = c;
    if (c != 0)
      page->by_character[page->by_character_count++] = {c, static_cast<u8>(b)};
  }
  iconv_close(cd);
  auto end = page->by_character.begin() +
             static_cast<std::ptrdiff_t>(page->by_character_count);
  // Of two bytes that are one character the first is the way back.
  std::stable_sort(
      page->by_character.begin(), end,
      [](const auto &a, const auto &b) { return a.first < b.first; });
  end = std::unique(
      page->by_character.begin(), end,
      [](const auto &a, const auto &b) { return a.first == b.first; });
  page->by_character_count =
      static_cast<std::size_t>(end - page->by_character.begin());
  return fill_upper(page);
}

const CodePage &code_page() {
  if (!chosen) {
    std::string why = load_code_page(437, &current);
    if (!why.empty()) {
      std::fprintf(stderr, "sim: code page 437: %s\n", why.c_str());
      std::abort();
    }
    chosen = true;
  }
  return current;
}

void use_code_page(const CodePage &page) {
  current = page;
  chosen = true;
}

bool host_name_of_dos(std::string_view dos, std::string *host) {
  host->clear();
  const CodePage &page = code_page();
  for (char byte : dos) {
    auto b = static_cast<u8>(byte);
    char32_t c = b < 0x80 ? b : page.high[b - 0x80];
    if (c == 0)
      return false;
    append_utf8(c, host);
  }
  return true;
}

bool dos_bytes_of_host(std::string_view host, std::string *dos, char stand_in) {
  dos->clear();
  const CodePage &page = code_page();
  bool whole = true;
  for (std::size_t at = 0; at < host.size();) {
    char32_t c = 0;
    u8 b = next_character(host, &at, &c) ? byte_of(page, c) : 0;
    if (c != 0 && b == 0)
      whole = false; // no character, or one the code page lacks
    dos->push_back(c != 0 && b == 0 ? stand_in : static_cast<char>(b));
  }
  return whole;
}

std::string readable_dos_text(std::string_view dos) {
  std::string text;
  const CodePage &page = code_page();
  for (char byte : dos) {
    auto b = static_cast<u8>(byte);
    char32_t c = b >= 0x20 && b < 0x7F ? b
                 : b >= 0x80           ? page.high[b - 0x80]
                                       : 0;
    if (c != 0) {
      append_utf8(c, &text);
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned{b});
    text += escaped;
  }
  return text;
}

bool utf8_with_high_bytes(std::string_view bytes) {
  bool high = false;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    if (!next_character(bytes, &at, &c))
      return false;
    high = high || c >= 0x80;
  }
  return high;
}

} // namespace sim
