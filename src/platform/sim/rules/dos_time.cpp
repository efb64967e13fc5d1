#include "platform/sim/rules/dos_time.h"

namespace sim {

DosStamp dos_stamp_of(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900 < 1980 ? 0 : tm.tm_year + 1900 - 1980;
  return {static_cast<u16>(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday),
          static_cast<u16>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2)};
}

bool host_time_of(DosStamp s, std::time_t *t) {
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

} // namespace sim
