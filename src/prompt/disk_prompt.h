// The request for the next diskette and the wait for a key.
#pragma once

#include "text/text.h"

// Waits for a key: true for any key but ESC, false when the user quits.
[[nodiscard]] bool prompt_for_disk(Text disk_label, Text source_prefix);
