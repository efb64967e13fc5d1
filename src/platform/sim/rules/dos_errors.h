// The DOS error codes the simulated PC answers with (INT 21h's, in AX), one
// name each, for every room of the machine and for its host; pc.h names
// those the program itself tells apart (2, 3, 7, 8, 18, 83).
#pragma once

#include "platform/pc.h"

namespace sim {

inline constexpr u16 dos_error_invalid_function = 1,
                     dos_error_no_handle_free = 4, // too many open files
    dos_error_access_denied = 5, dos_error_invalid_handle = 6,
                     dos_error_invalid_format = 11, // not a program
    dos_error_invalid_drive = 15, dos_error_write_protected = 19,
                     dos_error_not_ready = 21, // no diskette in the drive
    dos_error_read_fault = 30;

} // namespace sim
