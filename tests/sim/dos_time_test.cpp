// DOS's file times against the host's, at their edges and in two time
// zones. The host times were worked out apart from the code, as seconds
// since 1970 in UTC.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sim/rules/dos_time.h"

namespace {

// The zone the rows ask for, for as long as the guard lives.
struct Zone {
  explicit Zone(const char *tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zone() {
    ::unsetenv("TZ");
    ::tzset();
  }
};

TEST(DosTime, HostTimesAndStampsBothWays) {
  struct Row {
    const char *case_, *tz;
    std::time_t host;
    u16 date, time;
    std::time_t back; // what the stamp stands for again
  };
  const Row rows[] = {
      {"the first DOS time", "UTC", 315532800, 0x0021, 0x0000, 315532800},
      {"the last DOS time", "UTC", 4354819198, 0xFF9F, 0xBF7D, 4354819198},
      {"an odd second goes down", "UTC", 4354819199, 0xFF9F, 0xBF7D,
       4354819198},
      {"local time, five hours behind", "EST5", 770383330, 0x1CBF, 0x32C5,
       770383330},
      {"a year before 1980 is 1980", "UTC", 315532800 - 86400 * 365, 0x0021,
       0x0000, 315532800},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    Zone zone(r.tz);
    sim::DosStamp s = sim::dos_stamp_of(r.host);
    EXPECT_EQ(s.date, r.date);
    EXPECT_EQ(s.time, r.time);
    std::time_t t = 0;
    EXPECT_TRUE(sim::host_time_of({r.date, r.time}, &t));
    EXPECT_EQ(t, r.back);
  }
}

// One host time and one stamp, converted again and again in turn in two
// zones: each answer is the zone's own.
TEST(DosTime, TheSameTimeInEachZoneInTurn) {
  struct Row {
    const char *tz;
    u16 date, time;
    std::time_t back;
  };
  constexpr std::time_t host = 770383330;
  const Row rows[] = {{"UTC", 0x1CBF, 0x5AC5, 770383330},
                      {"EST5", 0x1CBF, 0x32C5, 770401330}};
  for (int round = 0; round < 3; ++round)
    for (const Row &r : rows) {
      SCOPED_TRACE(r.tz);
      Zone zone(r.tz);
      sim::DosStamp s = sim::dos_stamp_of(host);
      EXPECT_EQ(s.date, r.date);
      EXPECT_EQ(s.time, r.time);
      std::time_t t = 0;
      EXPECT_TRUE(sim::host_time_of({0x1CBF, 0x5AC5}, &t));
      EXPECT_EQ(t, r.back);
    }
}

TEST(DosTime, WordsThatAreNoDateOrTime) {
  Zone zone("UTC");
  const sim::DosStamp stamps[] = {
      {0x0001, 0},      // month 0
      {0x01A1, 0},      // month 13
      {0x185E, 0},      // 30 February 1992
      {0x0021, 0x0780}, // minute 60
      {0x0021, 0xC000}, // hour 24
      {0x0021, 0x001E}, // second 60
  };
  for (sim::DosStamp s : stamps) {
    std::time_t t = 0;
    EXPECT_FALSE(sim::host_time_of(s, &t)) << s.date << " " << s.time;
  }
}

} // namespace
