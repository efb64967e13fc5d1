// What the native benchmarks share: a simulated PC on a scratch directory,
// disk list files of a given length, and the process's peak memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/sim/machine.h"

namespace bench {

// A host directory for drive C:, removed when the object goes.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  void write(const std::string &name, const std::string &bytes) const;
};

// A header line, then lines entry lines in the layout of a DOS directory
// listing ("F0000001 TXT     12345 01-01-90  12:00a"), each ended by CR LF.
std::string disk_list(std::int64_t lines);

// A DOSBox-like machine with C: on dir that keeps no record which grows with
// the run (the call log, the list of interpreter runs): what the machine
// records is the harness's memory, not the program's.
sim::Machine quiet_machine_on(const ScratchDir &dir);

// The process's peak resident memory is set back to what it holds now, so
// that the next reading covers only what follows. False where the kernel
// refuses; the peak then covers the whole process.
bool reset_peak_resident();
// Peak resident memory in KiB since the last reset (VmHWM).
std::int64_t peak_resident_kib();

} // namespace bench
