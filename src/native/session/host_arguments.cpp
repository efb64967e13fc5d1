#include "native/session/host_arguments.h"

#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

constexpr std::size_t tail_limit = 126; // the PSP holds 127 bytes with CR

} // namespace

std::string command_tail_of(int argc, const char *const *argv) {
  std::string tail, dos;
  for (int i = 1; i < argc; ++i)
    tail += " " + (sim::dos_bytes_of_host(argv[i], &dos) ? dos : argv[i]);
  return tail.substr(0, tail_limit);
}

// The program reads the block a byte a service call, up to its first
// COMSPEC, before every start of the interpreter: in front, that entry is
// a dozen calls instead of the whole host environment's.
std::vector<std::string>
program_environment(const std::vector<std::string> &environment) {
  std::vector<std::string> block = {"COMSPEC=Z:\\COMMAND.COM"};
  bool named = false;
  for (const std::string &entry : environment) {
    if (!named && entry.compare(0, 8, "COMSPEC=") == 0) {
      block.front() = entry;
      named = true;
    } else {
      block.push_back(entry);
    }
  }
  return block;
}

} // namespace native
