// The host's file times as the drives compare them: whether a file or a
// folder is still the one that was read.
#pragma once

#include <ctime>

namespace sim {

// Whether two of the host's times are the same, to the nanosecond.
inline bool same_time(const timespec &a, const timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace sim
