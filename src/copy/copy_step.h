// The copy step: a progress line and a COPY command for each entry.
#pragma once

#include "text/text.h"

void copy_entry(Text entry_name, Text source_prefix, Text destination_path);
