// The catalogue walk over QUILDO.CFG and the disk list files it names.
#pragma once

#include "text/text.h"

// How the walk ended: at the end of QUILDO.CFG with every entry restored or
// with one or more not restored, or with the user quitting at a prompt.
enum class WalkEnd : u8 { all_restored, some_not_restored, quit };
[[nodiscard]] WalkEnd walk_catalogue(Text source_prefix, Text destination_path);
Text disk_label_of(Text configuration_line);
Text entry_name_of(Text entry_line);
