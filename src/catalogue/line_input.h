// Text line input: the program's numbered inputs over DOS text files.
#pragma once

#include "text/text.h"

// Whether the open input number is a character device (the console, NUL,
// a port) rather than a disk file.
bool input_is_device(i32 number);

// The two numbered inputs: QUILDO.CFG and the disk list being walked.
inline constexpr i32 configuration_input = 1, list_input = 2;

void start_inputs(u8 dos_major);
void open_input(Text name, i32 number);
Text read_line(i32 number);
bool at_end(i32 number);
// What follows is at line, the last line read of input number: a failure
// names it.
void note_at_line(i32 number, Text line);
// An input that is not open is passed over.
void close_input(i32 number);
void close_all_inputs();

// The longest line a text file may hold.
inline constexpr u16 line_limit = 32766;
