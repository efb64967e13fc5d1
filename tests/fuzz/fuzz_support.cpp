/*
 * Helpers for the fuzz targets that share no state: one aborts on a broken rule, the others cut an
 * input or a command into pieces and make raw bytes printable.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void broken(const std::string &what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

std::vector<std::string> parts_of(const u8 *data, std::size_t size,
                                  std::size_t parts) {
  static const std::string cut = "\n--\n";
  std::string rest(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> out;
  // Stops one piece short of parts, so any further cut marks stay inside the last piece.
  while (out.size() + 1 < parts) {
    std::size_t at = rest.find(cut);
    if (at == std::string::npos)
      break;
    out.push_back(rest.substr(0, at));
    rest = rest.substr(at + cut.size());
  }
  out.push_back(rest);
  out.resize(parts);
  return out;
}

std::string shown(const std::string &bytes) {
  std::string s;
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    // The backslash is escaped too, so a literal \x41 in the input cannot pass for an escaped
    // byte.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    s += hex;
  }
  return s;
}

std::vector<std::string> words_of(const std::string &command) {
  std::vector<std::string> words(1);
  for (char c : command) {
    if (c == ' ' || c == '\t') {
      if (!words.back().empty())
        words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  // A trailing blank leaves an empty word open; a blank command gives no words.
  if (words.back().empty())
    words.pop_back();
  return words;
}

} // namespace fuzz
