// The text operations and the string space that holds what they make.
#include <gtest/gtest.h>

#include "base/string_space.h"
#include "harness.h"

namespace {

using test::raises_failure;
using test::str;
using test::text;

// The cases make texts in the one string space that the whole program shares, so SetUp starts it
// afresh and nothing left by one test counts against the next. Results are checked through their
// bytes, through string_space_used, or through raises_failure, which turns a failure into a bool.
// Later cases use up the space on purpose, so the order of their calls matters.
struct TextTest : ::testing::Test {
  void SetUp() override { start_string_space(); }
};

TEST_F(TextTest, FindFollowsItsRules) {
  struct Row {
    const char *a;
    const char *b;
    int position;
  };
  // Positions count from 1, and 0 means not found. An empty pattern is found at 1, but in an empty
  // text at 0.
  constexpr Row rows[] = {
      {"B: D:\\FILES", " ", 3},
      {"ABCABC", "CA", 3},
      {"ABC", "", 1},
      {"", "", 0},
      {"", "A", 0},
      {"ABC", "ABCD", 0},
      {"ABC", "C", 3},
      {"AAA", "AA", 1},
  };
  for (const Row &r : rows)
    EXPECT_EQ(find(text(r.a), text(r.b)), r.position) << r.a << " / " << r.b;
}

TEST_F(TextTest, PartsCutAsTheirCountsSay) {
  Text s = text("ABCDEF");
  struct Row {
    const char *name;
    Text got;
    const char *want;
  };
  // All the parts are made before the first is compared, so a later operation that spoiled an
  // earlier text would show.
  const Row rows[] = {
      {"left 0", left_part(s, 0), ""},
      {"left 2", left_part(s, 2), "AB"},
      {"left past end", left_part(s, 9), "ABCDEF"},
      {"right 0", right_part(s, 0), ""},
      {"right 2", right_part(s, 2), "EF"},
      {"right past end", right_part(s, 9), "ABCDEF"},
      {"blanks", blanks(3), "   "},
      {"no blanks", blanks(0), ""},
      {"join", join(s, text("GH")), "ABCDEFGH"},
      {"join empty", join(text(""), s), "ABCDEF"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(str(r.got), r.want) << r.name;
}

TEST_F(TextTest, NegativeCountsFail) {
  Text s = text("ABC");
  // A count past the end is cut to the length, but one below zero is refused.
  EXPECT_TRUE(raises_failure([&] { left_part(s, -1); }));
  EXPECT_TRUE(raises_failure([&] { right_part(s, -1); }));
  EXPECT_TRUE(raises_failure([&] { blanks(-1); }));
}

TEST_F(TextTest, EqualIsAnExactByteComparison) {
  EXPECT_TRUE(equal(text("AB"), text("AB")));
  // With length 0 the pointer does not matter, even a null one.
  EXPECT_TRUE(equal(text(""), Text{nullptr, 0}));
  EXPECT_FALSE(equal(text("AB"), text("ab")));
  EXPECT_FALSE(equal(text("AB"), text("AB ")));
}

TEST_F(TextTest, JoinKeepsBothSidesWhenTheLeftIsNotOnTop) {
  Text a = text("AB");
  Text b = text("CD");
  Text ab = join(a, b);
  Text ba = join(b, a);
  EXPECT_EQ(str(ab), "ABCD");
  EXPECT_EQ(str(ba), "CDAB");
  EXPECT_EQ(str(a), "AB");
  // The right side is itself a part of the left one: CD out of ABCD goes behind it.
  EXPECT_EQ(str(join(ab, right_part(ab, 2))), "ABCDCD");
}

TEST_F(TextTest, TextsStopAt32767Bytes) {
  Text big = blanks(text_limit);
  EXPECT_EQ(big.length, text_limit);
  EXPECT_TRUE(raises_failure([&] { join(big, text("X")); }));
  EXPECT_TRUE(raises_failure([&] { blanks(text_limit + 1); }));
}

TEST_F(TextTest, TheStringSpaceRunsOutAndMarksGiveItBack) {
  TextMark start = mark_text();
  blanks(30000);
  // One byte more than the 30000 blanks have left free.
  EXPECT_TRUE(raises_failure([] { blanks(string_space_size - 30000 + 1); }));
  release_text(start);
  EXPECT_EQ(string_space_used(), start.top);
  EXPECT_FALSE(raises_failure([] { blanks(30000); }));
}

TEST_F(TextTest, KeepingAPrefixGivesBackWhatLiesAboveIt) {
  TextMark start = mark_text();
  Text line = text("DISK1.LST");
  text("HEADER LINE");
  keep_text_through(left_part(line, 5));
  // HEADER LINE and the last four bytes of DISK1.LST are given back; the five of DISK1 stay, which
  // is why only these are compared below.
  EXPECT_EQ(string_space_used(), start.top + 5);
  EXPECT_EQ(str(line).substr(0, 5), "DISK1");
}

TEST_F(TextTest, ASmallerMemoryBlockLimitsTheSpace) {
  text("ABCDEFGH");
  // The limit would fall one byte below the end of the eight bytes in use, so it is refused.
  EXPECT_TRUE(
      raises_failure([] { limit_string_space(string_space_end() - 1); }));
  start_string_space();
  text("ABCD");
  // Room for exactly four more bytes: the first blanks call fills it, and the next single byte
  // fails.
  limit_string_space(string_space_end() + 4);
  EXPECT_FALSE(raises_failure([] { blanks(4); }));
  EXPECT_TRUE(raises_failure([] { blanks(1); }));
}

} // namespace
