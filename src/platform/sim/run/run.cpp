// The run: the machine attached, the program entered, and every ending
// brought back here by the longjmp of end_program (attached.h).
#include "platform/sim/run/run.h"

#include <algorithm>
#include <csetjmp>

#include "platform/sim/attached.h"
#include "platform/sim/dos/standard_handles.h"
#include "platform/sim/drive_changes.h"

namespace sim {

namespace {

void fill_psp(Machine &m) {
  m.psp = ProgramSegmentPrefix{};
  std::size_t n = std::min<std::size_t>(m.tail.size(), sizeof m.psp.tail - 1);
  std::copy_n(m.tail.begin(), n, m.psp.tail);
  m.psp.tail[n] = '\r';
  m.psp.tail_length = static_cast<u8>(n);
}

// The DOS paths of the files open now, for the record at the end.
void record_open_files(Machine &m) {
  m.left_open.clear();
  for (const auto &[number, h] : m.handles)
    if (number > 4)
      m.left_open.push_back(h.dos_path);
}

void clear_record(Machine &m) {
  m.exit_code.reset();
  m.ended_without_code = false;
  m.run_at = {};
  m.files_restored = m.bytes_restored = 0;
  m.disk_prompts = 0;
  m.disk_label.clear();
  m.restored.clear();
  m.replacements.clear();
  m.diskettes.clear();
  m.run_failure.reset();
  m.unseen_host_names.clear();
}

} // namespace

std::vector<u8> environment_block_of(const Machine &m) {
  std::vector<u8> block;
  for (const std::string &entry : m.environment) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(0);
  }
  EnvironmentEnd end{0, 1};
  const u8 *end_bytes = reinterpret_cast<const u8 *>(&end);
  block.insert(block.end(), end_bytes, end_bytes + sizeof end);
  block.insert(block.end(), m.program_path.begin(), m.program_path.end());
  block.push_back(0);
  return block;
}

void attach(Machine &m) {
  attachment.machine = &m;
  m.call_counts.clear();
  m.empty_polls = 0;
  m.critical_errors_taken = false;
  reset_handles(m);
  m.searches.clear();
  m.not_restored.clear();
  m.disk_wanted.reset();
  fill_psp(m);
  m.environment_block = environment_block_of(m);
}

void detach() { attachment.machine = nullptr; }

void run(Machine &m, Program program) {
  attach(m);
  attachment.string_space_in_use = program.string_space_in_use;
  clear_record(m);
  std::jmp_buf run_end;
  attachment.run_end = &run_end;
  if (setjmp(run_end) == 0) {
    program.entry();
    // Only a stand-in entry can come back; the program never does.
    m.misuse.push_back("the program returned instead of ending");
  }
  attachment.run_end = nullptr;
  attachment.string_space_in_use = nullptr;
  record_open_files(m);
  take_unseen_names(m);
  detach();
}

} // namespace sim
