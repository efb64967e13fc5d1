// The DOS code page that the simulated PC's DOS names files in: what each
// byte from 80h up is in Unicode, and DOS's upper case of each byte. Host
// names are UTF-8 whatever the locale; a DOS name's bytes are the code
// page's. The tables are built from the host's iconv and its Unicode case
// mapping, once, when a code page is put in use; until then the machine
// names files in code page 437, as a PC sold in the United States does.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/pc.h"

namespace sim {

struct CodePage {
  u16 number = 0;
  // The character of each byte 80h..FFh; 0 where the byte is none.
  std::array<char32_t, 128> high{};
  // DOS's upper case of each byte: a to z, and each letter from 80h up whose
  // capital the code page holds; every other byte stands for itself.
  std::array<u8, 256> upper{};
  // The bytes 80h..FFh that are a character, by character, for the way
  // back; the first by_character_count are used.
  std::array<std::pair<char32_t, u8>, 128> by_character{};
  std::size_t by_character_count = 0;
};

// The DOS code pages the machine can name files in, in ascending order.
std::span<const u16> dos_code_pages();

// Builds code page number from the host's iconv; empty, or why it cannot
// (one that is no DOS code page of dos_code_pages, one iconv lacks, a host
// without Unicode case mapping).
std::string load_code_page(u16 number, CodePage *page);

// The code page in use, 437 until use_code_page names another.
const CodePage &code_page();
void use_code_page(const CodePage &page);

// DOS's upper case of byte c in the code page in use.
inline u8 code_page_upper(u8 c) { return code_page().upper[c]; }

// The UTF-8 host name of a DOS name's bytes; false when a byte is no
// character of the code page.
bool host_name_of_dos(std::string_view dos, std::string *host);

// The code page's bytes of a UTF-8 host name, not upper-cased; false when
// it is no valid UTF-8 or holds a character that the code page lacks, each
// of which (and each byte that is no UTF-8) is then stand_in in *dos.
bool dos_bytes_of_host(std::string_view host, std::string *dos,
                       char stand_in = '_');

// DOS bytes (a name, a line of a DOS text file) as UTF-8 for the host's
// user: each control byte and each byte that is no character of the code
// page written \xNN.
std::string readable_dos_text(std::string_view dos);

// Whether bytes are valid UTF-8 that holds a byte above 7Fh: text written
// on the host in UTF-8 rather than in a DOS code page.
bool utf8_with_high_bytes(std::string_view bytes);

} // namespace sim
