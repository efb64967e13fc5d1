#include "platform/sim/rules/dos_time.h"

namespace sim {

namespace {

// The local time zone the C library converts in, as its last setting of
// the zone (tzset, which mktime does itself) left it.
struct Zone {
  const char *standard = nullptr, *summer = nullptr;
  long offset = 0;
  bool operator==(const Zone &) const = default;
};

Zone zone_now() { return {tzname[0], tzname[1], timezone}; }

// A file is looked up several times a copy, and its copy takes its times:
// the last two conversions each way (a source's and its copy's) are kept,
// with the zone they were made in.
template <class In, class Out> struct Kept {
  struct Conversion {
    bool made = false;
    Zone zone;
    In in{};
    Out out{};
  };
  Conversion last[2];
  unsigned next = 0;

  template <class Convert> const Out &of(const In &in, Convert convert) {
    Zone zone = zone_now();
    for (const Conversion &c : last)
      if (c.made && c.in == in && c.zone == zone)
        return c.out;
    Out out = convert(in); // which may set the zone
    Conversion &c = last[next];
    next ^= 1;
    c = {true, zone_now(), in, out};
    return c.out;
  }
};

DosStamp stamp_in_zone(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900 < 1980 ? 0 : tm.tm_year + 1900 - 1980;
  return {static_cast<u16>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday),
          static_cast<u16>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2)};
}

bool host_time_in_zone(DosStamp s, std::time_t *t) {
  std::tm tm{};
  tm.tm_year = (s.date >> 9) + 1980 - 1900;
  tm.tm_mon = (s.date >> 5 & 15) - 1;
  tm.tm_mday = s.date & 31;
  tm.tm_hour = s.time >> 11;
  tm.tm_min = s.time >> 5 & 63;
  tm.tm_sec = (s.time & 31) * 2;
  tm.tm_isdst = -1;
  std::tm asked = tm;
  *t = std::mktime(&tm);
  // mktime carries a field out of range into the next one: a stamp that
  // comes back other than it went in was none.
  return *t != -1 && tm.tm_year == asked.tm_year && tm.tm_mon == asked.tm_mon &&
         tm.tm_mday == asked.tm_mday && tm.tm_min == asked.tm_min &&
         tm.tm_sec == asked.tm_sec;
}

} // namespace

DosStamp dos_stamp_of(std::time_t t) {
  thread_local Kept<std::time_t, DosStamp> kept;
  return kept.of(t, stamp_in_zone);
}

bool host_time_of(DosStamp s, std::time_t *t) {
  struct HostTime {
    bool valid = false;
    std::time_t t = 0;
  };
  thread_local Kept<DosStamp, HostTime> kept;
  const HostTime &h = kept.of(s, [](DosStamp in) {
    HostTime out;
    out.valid = host_time_in_zone(in, &out.t);
    return out;
  });
  *t = h.t;
  return h.valid;
}

} // namespace sim
