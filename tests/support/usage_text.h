// What a failure leaves: the usage text, a row of the screen a line.
#pragma once

#include <string>
#include <vector>

namespace test {

inline const std::vector<std::string> &usage_lines() {
  static const std::vector<std::string> lines = {
      "Syntax Error.", "Proper syntax should be:",
      "          QUILDO Source Drive: Drive:\\DestinationPath",
      "      Ex: QUILDO B: D:\\FILES"};
  return lines;
}

} // namespace test
