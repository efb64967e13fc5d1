// The key read: the BIOS keyboard, or a redirected standard input.
#pragma once

#include "text/text.h"

// Chooses the route and, for the keyboard, the BIOS function set, once.
void start_key_read();

inline constexpr u8 escape_key = 0x1B;

// The waiting key's one or two characters; the empty text when no usable
// key is waiting. On the redirected route, the next byte of standard input;
// its end reads as ESC.
Text read_key_now();

// The keyboard's key as the BIOS hands it over (scan code high, character
// low) made into the key's characters in out; 0 for a key that gives none.
u16 key_characters_of(u16 key, bool enhanced, u8 (&out)[2]);
