// Texts of the program's string space made from and read back as strings.
#pragma once

#include <string>

#include "text/text.h"

namespace test {

Text text(const std::string &s); // the bytes copied into the string space
std::string str(Text t);

} // namespace test
