// The copy step: a progress line and a COPY command for each entry.
#pragma once

#include "platform/host_notices.h"
#include "text/text.h"

// The progress line, the copy, then the check of what it left, where a
// copy dated no earlier than started (clock_stamp) counts as one this run
// wrote; false, with a "Not restored" line, when the entry is not restored.
bool copy_entry(Text entry_name, Text source_prefix, Text destination_path,
                u32 started);

// The progress line and the copy command for an entry.
Text progress_line_of(Text entry_name, Text source_prefix,
                      Text destination_path);
Text copy_command_of(Text entry_name, Text source_prefix,
                     Text destination_path);

// True, with why, for an entry name that would make the command do more
// than copy one plain name: a redirection, a pipe, a control byte, a COPY
// operator or switch, a quote, or a separator inside the name; or the name
// of a DOS device (CON, AUX, PRN, NUL, COM1-4, LPT1-3, CLOCK$), with any
// extension.
bool entry_name_refused(Text entry_name, EntryFault *why);
