// The string space: the fixed bytes that hold every text the program makes.
// The text helpers hand it out; the PC's memory services must know where it
// lies, since the DOS image puts it last and the memory block can end just
// past the texts in use.
#pragma once

#include "base/types.h"

inline constexpr u16 string_space_size = 36864;

extern u8 string_space[string_space_size];
