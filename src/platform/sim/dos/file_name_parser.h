// INT 21h 29h: a file name parsed into the drive, name and extension fields
// of an FCB, by the rules of DOSBox or of MS-DOS.
#pragma once

#include "platform/sim/machine.h"

namespace sim {

struct ParseResult {
  u8 al;            // 00h no wildcard, 01h wildcards, FFh invalid drive
  std::size_t used; // bytes of text parsed
};

// drives: bit n set when drive n (0 = A) exists. current_drive: 0 = A.
ParseResult parse_file_name(Flavour flavour, const char *text, u8 options,
                            u8 *fcb, u32 drives, u8 current_drive);

} // namespace sim
