// The catalogue walk over QUILDO.CFG and the disk list files it names.
#pragma once

#include "text/text.h"

// False when the user quit at a diskette's prompt.
[[nodiscard]] bool walk_catalogue(Text source_prefix, Text destination_path);
Text disk_label_of(Text configuration_line);
Text entry_name_of(Text entry_line);
