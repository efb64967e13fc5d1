// What TESTCMD hands DOSBox's COPY: the tail without its " /V" word.
#include <algorithm>
#include <gtest/gtest.h>

#include "support/command_tail.h"
#include "testcmd.h"

namespace {

using test::tail_of;

TEST(Testcmd, HandsOnTheTailWithoutTheVerifySwitch) {
  struct Row {
    const char *tail;
    const char *handed_on;
  };
  constexpr Row rows[] = {
      {"/C Copy B:A D:\\ /V > NUL", "/C Copy B:A D:\\ > NUL"},
      {"/C Copy B:A D:\\ /v", "/C Copy B:A D:\\"},
      {"/C Copy B:A  /V /V > NUL", "/C Copy B:A  > NUL"},
      {"/C Copy B:A D:\\ /VX", "/C Copy B:A D:\\ /VX"}, // another switch
      {"/C Copy B:A D:/V", "/C Copy B:A D:/V"},         // no blank before it
  };
  for (const Row &r : rows)
    EXPECT_EQ(scenario::tail_without_verify(tail_of(r.tail)),
              tail_of(r.handed_on))
        << r.tail;
}

} // namespace
