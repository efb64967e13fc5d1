// The terminal's title as the run's progress: where the run is, in a few
// words, for a terminal that shows its title while the screen is taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/sim/machine.h"

namespace native {

// prefix, then the diskette the last prompt asked for, its number (of
// diskettes, when that is not 0) and the files restored so far:
// "quildo: DISK2 (2 of 5), 37 files"; before the first prompt the prefix
// alone. Without unicode, each character past ASCII is a '?'.
std::string progress_title(std::string_view prefix, std::size_t diskettes,
                           const sim::RunRecord &run, bool unicode);

} // namespace native
