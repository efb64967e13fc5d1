// The terminal's own control strings, by their terminfo names. Kept apart
// because the terminfo header defines a macro for every capability name.
#pragma once

#include <string>

namespace native {

// The string of capability name, with value (and second) as its parameters
// when given,
// padding expanded; empty when the terminal has none.
std::string capability(const char *name, int value = -1, int second = -1);

// Whether the terminal has the boolean capability name.
bool has_flag(const char *name);

// Makes the terminfo entry of type (TERM when null) the current one, for
// capability; false when the database has none.
bool use_terminal_type(const char *type, int fd);
// Frees the entry use_terminal_type made.
void drop_terminal_type();
// A terminfo entry is current.
bool terminal_type_known();

} // namespace native
