#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bench {

ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/quildo-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  path = pattern;
}

ScratchDir::~ScratchDir() { std::filesystem::remove_all(path); }

void ScratchDir::write(const std::string &name,
                       const std::string &bytes) const {
  std::ofstream(path / name, std::ios::binary) << bytes;
}

std::string disk_list(std::int64_t lines) {
  std::string s = "Backup set of 01-01-90, diskette 1\r\n";
  s.reserve(s.size() + static_cast<std::size_t>(lines) * 40);
  char line[64];
  for (std::int64_t i = 1; i <= lines; ++i) {
    std::snprintf(line, sizeof line, "F%07lld TXT %9lld 01-01-90  12:00a\r\n",
                  static_cast<long long>(i % 10000000),
                  static_cast<long long>(i * 37 % 1000000));
    s += line;
  }
  return s;
}

sim::Machine quiet_machine_on(const ScratchDir &dir) {
  sim::Machine m;
  m.drives['C'] = dir.path;
  m.call_log_limit = 0;
  m.interpreter = [](const std::string &, const std::vector<u8> &,
                     sim::Machine &machine) {
    machine.execs.clear();
    return u16{0};
  };
  return m;
}

bool reset_peak_resident() {
  // 5 sets the peak (VmHWM) back to the resident size of the moment.
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return static_cast<bool>(refs);
}

std::int64_t peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      std::int64_t kib = 0;
      status >> kib;
      return kib;
    }
  return -1;
}

} // namespace bench
