// The request for the next diskette and the wait for a key.
#pragma once

#include "text/text.h"

// Returns once a key other than ESC has been read; ESC ends the run.
void prompt_for_disk(Text disk_label, Text source_prefix);
