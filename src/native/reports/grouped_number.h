// A count as people read it, in groups of three digits: 1,204,311.
#pragma once

#include <cstdint>
#include <string>

namespace native {

inline std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

} // namespace native
