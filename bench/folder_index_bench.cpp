// The folder index of a folder of 100 and of 100,000 files named as
// bench/restore-speed names them (F0000000.DAT ...): the heap it holds a
// file once the folder is read (mallinfo2's bytes in use, the allocator's
// own headers and spare capacity counted, before and after), and the time
// of the reading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

#include "bench_support.h"
#include "platform/sim/drives/folder_index.h"

namespace {

std::string file_name(std::int64_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "F%07lld.DAT", static_cast<long long>(i));
  return name;
}

void make_files(const std::filesystem::path &dir, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    int fd = ::open((dir / file_name(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
      ::close(fd);
  }
}

void BM_FolderIndexBytes(benchmark::State &state) {
  bench::ScratchDir dir;
  make_files(dir.path, state.range(0));
  double bytes = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    auto index = std::make_unique<sim::FolderIndex>();
    sim::FolderEntry e;
    if (!index->find(dir.path, file_name(state.range(0) - 1), &e, nullptr))
      state.SkipWithError("the last file was not found");
    bytes = static_cast<double>(mallinfo2().uordblks - before);
    state.PauseTiming();
    index.reset(); // not part of the reading
    state.ResumeTiming();
  }
  state.counters["index_bytes_a_file"] =
      bytes / static_cast<double>(state.range(0));
  state.counters["files"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FolderIndexBytes)
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
