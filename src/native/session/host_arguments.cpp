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

std::vector<std::string>
program_environment(const std::vector<std::string> &environment) {
  std::vector<std::string> block = environment;
  for (const std::string &entry : environment)
    if (entry.compare(0, 8, "COMSPEC=") == 0)
      return block;
  block.push_back("COMSPEC=Z:\\COMMAND.COM");
  return block;
}

} // namespace native
