// DOS's file times: a date and a time word of local time, as a directory
// entry keeps them (the year from 1980 in 7 bits, the month and the day;
// the hour, the minute and the second halved, so that a DOS time holds
// even seconds only), and the host's times they stand for. The local time
// zone is the one the C library set last (tzset, which mktime calls): a
// change of TZ counts from its next setting.
#pragma once

#include <ctime>

#include "base/types.h"

namespace sim {

struct DosStamp {
  u16 date = 0, time = 0;
  bool operator==(const DosStamp &) const = default;
};

// The DOS stamp of a host time, in the local time zone: an odd second goes
// down to the even one before it; a year before 1980 is 1980.
DosStamp dos_stamp_of(std::time_t t);

// The host time a DOS stamp stands for, in the local time zone; false when
// the words are no date and time (a month of 0 or 13, a 30th of February,
// a minute of 60...).
bool host_time_of(DosStamp s, std::time_t *t);

} // namespace sim
