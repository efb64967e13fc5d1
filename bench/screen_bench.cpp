// The line writer on the simulated PC's screen route, in cells per second,
// against the plain floor: the same cells copied into display memory at the
// same places. Lines go to rows 1 to 23 over and over, so that no line
// scrolls; the scrolling case, where every line moves the text window, is
// measured apart against a floor that moves the window too. The character
// path (a line holding a byte below 20h) and the bare display call, the
// simulated PC's own share, are measured beside them.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "console/console.h"
#include "console/screen.h"
#include "platform/sim/run/run.h"

namespace {

constexpr u8 attribute = 0x07;
constexpr int columns = 80, window_rows = 24;

struct ScreenRoute {
  bench::ScratchDir dir;
  sim::Machine m = bench::quiet_machine_on(dir);
  std::string line;
  explicit ScreenRoute(std::int64_t length, char first = 'A') {
    sim::attach(m);
    start_string_space();
    start_console();
    clear_screen();
    for (std::int64_t i = 0; i < length; ++i)
      line += static_cast<char>('A' + i % 26);
    if (length > 0)
      line[0] = first;
  }
  ~ScreenRoute() { sim::detach(); }
  Text text() const {
    return Text{reinterpret_cast<const u8 *>(line.data()),
                static_cast<u16>(line.size())};
  }
};

void count_cells(benchmark::State &state, std::int64_t length) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          length);
}

// Back to row 1 before the window is full: the model's row, not a clear,
// so that nothing but the lines is timed.
void write_without_scrolling(benchmark::State &state, char first) {
  ScreenRoute s(state.range(0), first);
  Text t = s.text();
  for (auto _ : state) {
    write_line(t);
    if (screen.row == window_rows)
      screen.row = 1;
  }
  count_cells(state, state.range(0));
}

void BM_WriteLine(benchmark::State &state) {
  write_without_scrolling(state, 'A');
}
BENCHMARK(BM_WriteLine)->Arg(40)->Arg(80);

void BM_WriteLineCharacterPath(benchmark::State &state) {
  write_without_scrolling(state, '\x01');
}
BENCHMARK(BM_WriteLineCharacterPath)->Arg(40)->Arg(80);

void copy_cells(u8 *memory, int row, const std::string &line) {
  u8 *cell = memory + row * columns * 2;
  for (char c : line) {
    *cell++ = static_cast<u8>(c);
    *cell++ = attribute;
  }
}

void BM_CopyCellsFloor(benchmark::State &state) {
  ScreenRoute s(state.range(0));
  u8 *memory = s.m.display.colour_memory.data();
  int row = 0;
  for (auto _ : state) {
    copy_cells(memory, row, s.line);
    benchmark::ClobberMemory();
    row = (row + 1) % (window_rows - 1);
  }
  count_cells(state, state.range(0));
}
BENCHMARK(BM_CopyCellsFloor)->Arg(40)->Arg(80);

// The display call alone, as the block path makes it once a line.
void BM_DisplayCallOnly(benchmark::State &state) {
  ScreenRoute s(state.range(0));
  const u8 *chars = s.text().bytes;
  u16 count = static_cast<u16>(state.range(0));
  int row = 0;
  for (auto _ : state) {
    write_display_cells(0xB800, static_cast<u16>(row * columns * 2), chars,
                        count, attribute, false);
    row = (row + 1) % (window_rows - 1);
  }
  count_cells(state, state.range(0));
}
BENCHMARK(BM_DisplayCallOnly)->Arg(40)->Arg(80);

void BM_WriteLineScrolling(benchmark::State &state) {
  ScreenRoute s(state.range(0));
  Text t = s.text();
  for (int i = 0; i < window_rows; ++i)
    write_line(t);
  for (auto _ : state)
    write_line(t);
  count_cells(state, state.range(0));
}
BENCHMARK(BM_WriteLineScrolling)->Arg(40)->Arg(80);

// The cells, then the window moved up by one row and its last row blanked.
void BM_CopyCellsAndScrollFloor(benchmark::State &state) {
  ScreenRoute s(state.range(0));
  u8 *memory = s.m.display.colour_memory.data();
  constexpr int row_bytes = columns * 2, last = window_rows - 2;
  for (auto _ : state) {
    copy_cells(memory, last, s.line);
    std::memmove(memory, memory + row_bytes, last * row_bytes);
    for (int c = 0; c < columns; ++c) {
      memory[last * row_bytes + c * 2] = ' ';
      memory[last * row_bytes + c * 2 + 1] = attribute;
    }
    benchmark::ClobberMemory();
  }
  count_cells(state, state.range(0));
}
BENCHMARK(BM_CopyCellsAndScrollFloor)->Arg(40)->Arg(80);

} // namespace
