// The terminal's own control strings, by their terminfo names. Kept apart
// because the terminfo header defines a macro for every capability name.
#pragma once

#include <string>

namespace terminal {

// The string of capability name, with value as its parameter when given,
// padding expanded; empty when the terminal has none.
std::string capability(const char *name, int value = -1);

} // namespace terminal
