// The key read: the BIOS keyboard, or a redirected standard input.
#pragma once

#include "text/text.h"

// Chooses the route and, for the keyboard, the BIOS function set, once.
void start_key_read();
