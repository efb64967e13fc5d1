// The whole run over a catalogue of 1,000 and of 1,000,000 entry lines, with
// an interpreter that does nothing: the time per entry, and the memory, which
// must not grow with the catalogue. The string space is the program's own
// memory; the process's peak resident memory also holds the simulated PC,
// which keeps the open disk list file's bytes in memory, so the same entries
// are also walked as 1,000-line diskettes, where that copy stays small.
// Every entry names the same file, which is on B: and in C:\DEST already, so
// that the check after each copy finds it restored.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/sim/run/run.h"
#include "run/run.h"
#include "text/text.h"

namespace {

constexpr u16 enter_key = 0x1C0D;

constexpr char entry_line[] = "F0000001 TXT       100 01-01-90  12:00a\r\n";

std::string same_entry_list(std::int64_t lines) {
  std::string s = "Backup set of 01-01-90, diskette 1\r\n";
  s.reserve(s.size() +
            static_cast<std::size_t>(lines) * (sizeof entry_line - 1));
  for (std::int64_t i = 0; i < lines; ++i)
    s += entry_line;
  return s;
}

std::string configuration(std::int64_t diskettes) {
  std::string s;
  for (std::int64_t i = 0; i < diskettes; ++i)
    s += "LIST.LST\r\n";
  return s;
}

void walk(benchmark::State &state, std::int64_t diskettes,
          std::int64_t lines_per_diskette) {
  bench::ScratchDir dir;
  std::string list = same_entry_list(lines_per_diskette);
  dir.write("LIST.LST", list);
  dir.write("QUILDO.CFG", configuration(diskettes));
  std::filesystem::create_directories(dir.path / "b");
  std::filesystem::create_directories(dir.path / "DEST");
  dir.write("b/F0000001.TXT", std::string(100, 'x'));
  dir.write("DEST/F0000001.TXT", std::string(100, 'x'));
  bool peak_reset = true;
  std::int64_t peak_kib = 0;
  u16 peak_string_space = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim::Machine m = bench::quiet_machine_on(dir);
    m.drives['B'] = dir.path / "b";
    m.tail = " B: C:\\DEST";
    m.keys.assign(static_cast<std::size_t>(diskettes), enter_key);
    peak_reset = bench::reset_peak_resident() && peak_reset;
    state.ResumeTiming();
    sim::run(m, {program_entry, string_space_used});
    state.PauseTiming();
    peak_kib = bench::peak_resident_kib();
    peak_string_space = m.peak_string_space;
    bool walked = m.exit_code == 0 && m.misuse.empty() && m.keys.empty();
    state.ResumeTiming();
    if (!walked) {
      state.SkipWithError("the run did not walk the whole catalogue");
      break;
    }
  }
  std::int64_t entries = diskettes * lines_per_diskette;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          entries);
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["peak_string_space_bytes"] = peak_string_space;
  state.counters["peak_rss_kib"] = static_cast<double>(peak_kib);
  state.counters["rss_reset"] = peak_reset;
  state.counters["list_file_kib"] = static_cast<double>(list.size()) / 1024;
}

void BM_WalkOneList(benchmark::State &state) { walk(state, 1, state.range(0)); }
BENCHMARK(BM_WalkOneList)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_WalkDiskettesOf1000(benchmark::State &state) {
  walk(state, state.range(0) / 1000, 1000);
}
BENCHMARK(BM_WalkDiskettesOf1000)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
