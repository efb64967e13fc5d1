// The line reader over a large disk list file on the simulated PC, against
// the plain floor: the same bytes with their line ends found by memchr, once
// straight from host memory and once read through the same 512-byte DOS
// reads. The bare DOS reads alone give the simulated PC's own share.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_support.h"
#include "catalogue/line_input.h"
#include "platform/sim/run/run.h"

namespace {

constexpr i32 list_input = 2;
constexpr std::int64_t list_lines = 100000;
constexpr u16 block_size = 512;

struct ListOnC {
  bench::ScratchDir dir;
  std::string bytes = bench::disk_list(list_lines);
  sim::Machine m = bench::quiet_machine_on(dir);
  ListOnC() {
    dir.write("LIST.LST", bytes);
    sim::attach(m);
    start_string_space();
    start_inputs(5);
  }
  ~ListOnC() { sim::detach(); }
};

void count_lines(benchmark::State &state, std::int64_t lines,
                 std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

// The walk's own loop over a list input: the end test, then one line.
void BM_ReadLine(benchmark::State &state) {
  ListOnC list;
  std::int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming(); // the sim reads the whole host file at the open
    open_input("LIST.LST"_t, list_input);
    state.ResumeTiming();
    lines = 0;
    while (!at_end(list_input)) {
      TextMark mark = mark_text();
      Text line = read_line(list_input);
      benchmark::DoNotOptimize(line);
      release_text(mark);
      ++lines;
    }
    state.PauseTiming();
    close_input(list_input);
    state.ResumeTiming();
  }
  count_lines(state, lines, list.bytes.size());
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

// Lines counted by memchr over the file's bytes in host memory.
void BM_MemchrFloor(benchmark::State &state) {
  ListOnC list;
  std::int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    const char *p = list.bytes.data(), *end = p + list.bytes.size();
    while (p < end) {
      const void *cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
      p = cr ? static_cast<const char *>(cr) + 1 : end;
      if (p < end && *p == '\n')
        ++p;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  count_lines(state, lines, list.bytes.size());
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond);

// Opens LIST.LST on the machine as the line reader does, for the floors.
u16 open_list() {
  u16 handle = 0;
  dos_open("C:\\LIST.LST", 0x40, &handle);
  return handle;
}

// The same bytes through the same DOS reads, line ends found by memchr; a
// line that runs over a block boundary is counted once.
void BM_DosReadMemchrFloor(benchmark::State &state) {
  ListOnC list;
  std::int64_t lines = 0;
  u8 block[block_size];
  for (auto _ : state) {
    state.PauseTiming();
    u16 handle = open_list();
    state.ResumeTiming();
    lines = 0;
    bool in_line = false;
    for (u16 count = 0;
         dos_read(handle, block, block_size, &count) == 0 && count != 0;) {
      const u8 *p = block, *end = block + count;
      while (p < end) {
        const void *cr =
            std::memchr(p, '\r', static_cast<std::size_t>(end - p));
        if (!cr) {
          in_line = true;
          break;
        }
        p = static_cast<const u8 *>(cr) + 1;
        ++lines;
        in_line = false;
      }
    }
    lines += in_line;
    benchmark::DoNotOptimize(lines);
    state.PauseTiming();
    dos_close(handle);
    state.ResumeTiming();
  }
  count_lines(state, lines, list.bytes.size());
}
BENCHMARK(BM_DosReadMemchrFloor)->Unit(benchmark::kMillisecond);

// The 512-byte DOS reads and nothing else: what the simulated PC itself
// costs the two benchmarks above.
void BM_DosReadOnly(benchmark::State &state) {
  ListOnC list;
  std::int64_t reads = 0;
  u8 block[block_size];
  for (auto _ : state) {
    state.PauseTiming();
    u16 handle = open_list();
    state.ResumeTiming();
    reads = 0;
    for (u16 count = 0;
         dos_read(handle, block, block_size, &count) == 0 && count != 0;)
      ++reads;
    benchmark::DoNotOptimize(block);
    state.PauseTiming();
    dos_close(handle);
    state.ResumeTiming();
  }
  state.counters["reads"] = static_cast<double>(reads);
  state.counters["seconds_per_read"] =
      benchmark::Counter(static_cast<double>(reads),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
  count_lines(state, list_lines + 1, list.bytes.size());
}
BENCHMARK(BM_DosReadOnly)->Unit(benchmark::kMillisecond);

} // namespace
