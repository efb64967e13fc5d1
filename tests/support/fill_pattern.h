// The screen a scenario with fill=1 shows before QUILDO starts. Under DOSBox
// FILLSCR.COM writes it straight into display memory; the simulated PC puts
// the same cells into its display. Both then put the cursor at row 10,
// column 20 (0-based) of the shown page.
//
// Cell i (row * columns + column, over the whole screen) holds the character
// 'A' + i % 26 in the attribute 1 + i % 15: colours 1 to 15 on black, never
// the blank in 07h that a cleared screen shows.
#pragma once

#include <cstdint>

struct FillCell {
  char character;
  std::uint8_t attribute;
};

inline constexpr std::uint8_t fill_cursor_row = 10;
inline constexpr std::uint8_t fill_cursor_column = 20;

constexpr FillCell fill_cell(unsigned i) {
  return FillCell{static_cast<char>('A' + i % 26),
                  static_cast<std::uint8_t>(1 + i % 15)};
}
