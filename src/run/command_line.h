// The command line: the tail DOS stored for the program, made into the
// command text and split at its first blank.
#pragma once

#include "text/text.h"

struct CommandLine {
  Text source_prefix;
  Text destination_path;
};

Text read_command_text();
// An operation failure when the text holds no blank.
CommandLine split_command_text(Text command_text);
