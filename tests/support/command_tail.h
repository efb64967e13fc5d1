// A command tail as DOS hands it over: length byte, text, CR.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace test {

// Sized first: GCC 12 at -O3 takes an insert after a one-byte start for a
// write out of bounds.
inline std::vector<u8> tail_of(const std::string &text) {
  std::vector<u8> t(text.size() + 2);
  t[0] = static_cast<u8>(text.size());
  std::copy(text.begin(), text.end(), t.begin() + 1);
  t.back() = '\r';
  return t;
}

} // namespace test
