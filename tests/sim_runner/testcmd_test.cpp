// What TESTCMD hands DOSBox's COPY: the tail without its " /V" word.
#include <algorithm>
#include <gtest/gtest.h>

#include "testcmd.h"

namespace {

// Length byte, text, CR. (Sized first: GCC 12 at -O3 takes an insert after
// a one-byte start for a write out of bounds.)
std::vector<u8> tail_of(const std::string &text) {
  std::vector<u8> t(text.size() + 2);
  t[0] = static_cast<u8>(text.size());
  std::copy(text.begin(), text.end(), t.begin() + 1);
  t.back() = '\r';
  return t;
}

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
