// The console: the text screen, the redirected standard output, and what
// the program takes over from the machine while it talks to the user.
#pragma once

#include "text/text.h"

// Fixes the output route and reads the display as the program finds it.
void start_console();

// Standard input, by the same device test as the output route: a file, or a
// device that is neither console input nor console output.
bool standard_input_redirected();

void clear_screen();
// An operation failure when foreground > 31 or background > 15.
void set_colours(i32 foreground, i32 background);
void write_line(Text t);
void write_blank_line();

// Around a run of the command interpreter: the cursor shown at the output
// position, then the output position taken from where the interpreter left
// the cursor, and the cursor hidden again.
void show_cursor_for_command();
void take_cursor_after_command();

// At the end of the run: the cursor back at the output position, shown, on
// the page shown at start.
void give_back_cursor();

// While the program talks to the user, critical errors are its own and
// Ctrl-Break checking is off; both are given back around a command and at
// the end, with the setting the program found.
void take_machine();
void give_back_machine();
