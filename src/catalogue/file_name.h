// The full path handed to DOS for a file name: drive, directories and an 8.3
// name, checked by DOS's own name rules before DOS sees it.
#pragma once

#include "text/text.h"

inline constexpr u16 full_path_limit = 129;

// Writes the NUL-terminated full path of name into path; an operation
// failure when the name breaks a rule.
void full_path_of(Text name, char (&path)[full_path_limit + 1]);

// A name of a device that the program cannot read ("SCRN:" and the like).
bool unreadable_device_name(Text name);
