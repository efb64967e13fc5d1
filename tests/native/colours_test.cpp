// PC attributes as terminal colours: the bit order of the PC (blue low) is
// not the terminal's (red low), bright needs 16 colours or bold, and the
// background has only 8.
#include <gtest/gtest.h>

#include "native/terminal/colours.h"

TEST(Colours, AttributesOnEachKindOfTerminal) {
  struct Row {
    u8 attribute;
    int colours;
    short foreground, background;
    bool bold, blink, reverse;
  };
  constexpr Row rows[] = {
      {0x07, 256, 7, 0, false, false, false},  // light grey on black
      {0x0E, 256, 11, 0, false, false, false}, // yellow: bright brown
      {0x0F, 256, 15, 0, false, false, false}, // bright white
      {0x01, 16, 4, 0, false, false, false},   // blue
      {0x04, 16, 1, 0, false, false, false},   // red
      {0x06, 16, 3, 0, false, false, false},   // brown
      {0x03, 16, 6, 0, false, false, false},   // cyan
      {0x1F, 16, 15, 4, false, false, false},  // white on blue
      {0x4A, 16, 10, 1, false, false, false},  // light green on red
      {0x8E, 16, 11, 0, false, true, false},   // blinking yellow
      {0x0E, 8, 3, 0, true, false, false},     // 8 colours: bold brown
      {0x07, 8, 7, 0, false, false, false},
      {0x0F, 0, -1, -1, true, false, false}, // no colours: bold
      {0x70, 0, -1, -1, false, false, true}, // no colours: reverse
  };
  for (const Row &r : rows) {
    native::CellLook l = native::look_of(r.attribute, r.colours);
    SCOPED_TRACE(testing::Message() << std::hex << int{r.attribute} << " on "
                                    << std::dec << r.colours);
    EXPECT_EQ(l.foreground, r.foreground);
    EXPECT_EQ(l.background, r.background);
    EXPECT_EQ(l.bold, r.bold);
    EXPECT_EQ(l.blink, r.blink);
    EXPECT_EQ(l.reverse, r.reverse);
  }
}
