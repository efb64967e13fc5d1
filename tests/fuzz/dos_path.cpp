// The simulated PC's path resolver and redirection reader on random text.
// A path made whole has a drive that is there, its root, and names that DOS
// could hold: no "." or "..", no separator, no lower-case letter, 8.3, no
// blank under DOSBox, under 80 characters; made whole again it stays as it
// is. A refused path says 2, 3 or 15. A command line less its redirections
// holds no redirection sign outside double quotes, and one without any sign
// is left as it was.
//
// Input: a byte that picks the current directory and the flavour, then the
// text.
#include <string>

#include "fuzz_support.h"
#include "platform/sim/dos/dos_path.h"
#include "platform/sim/shell/redirection.h"

namespace {

const char *const directories[] = {"", "SETS", "SETS\\OLD", "A.B\\C"};

void check_name(const std::string &name, sim::Flavour flavour,
                const std::string &path) {
  FUZZ_CHECK(!name.empty() && name.find_first_not_of('.') != std::string::npos,
             "an empty or dots-only name from " + fuzz::shown(path));
  std::size_t dot = name.find('.');
  FUZZ_CHECK(dot == std::string::npos ||
                 name.find('.', dot + 1) == std::string::npos,
             "two dots in a name from " + fuzz::shown(path));
  std::size_t base = dot == std::string::npos ? name.size() : dot;
  FUZZ_CHECK(base <= 8 &&
                 (dot == std::string::npos || name.size() - dot - 1 <= 3),
             "a name beyond 8.3 from " + fuzz::shown(path));
  for (char c : name) {
    FUZZ_CHECK(c != '\\' && c != '/' && !(c >= 'a' && c <= 'z'),
               "a separator or lower-case letter in a name from " +
                   fuzz::shown(path));
    FUZZ_CHECK(c != ' ' || flavour == sim::Flavour::ms_dos,
               "a blank kept under DOSBox from " + fuzz::shown(path));
  }
}

void check_path(sim::Machine &m, const std::string &path) {
  sim::DosPath p;
  u16 error = sim::resolve_path(m, path, &p);
  if (error) {
    FUZZ_CHECK(error == 2 || error == 3 || error == 15,
               "error " + std::to_string(error) + " for " + fuzz::shown(path));
    return;
  }
  FUZZ_CHECK(sim::drive_present(m, p.drive),
             "an absent drive for " + fuzz::shown(path));
  for (const std::string &name : p.names)
    check_name(name, m.flavour, path);
  std::string whole = p.text();
  FUZZ_CHECK(whole.size() - 2 < 80, "a path of 80 from " + fuzz::shown(path));
  sim::DosPath again;
  FUZZ_CHECK(sim::resolve_path(m, whole, &again) == 0 && again.text() == whole,
             fuzz::shown(path) + " made whole as " + fuzz::shown(whole) +
                 " does not stay so");
}

void check_redirections(const std::string &line) {
  sim::RedirectedCommand c = sim::split_redirections(line);
  bool quoted = false, signs = false;
  for (char ch : line) {
    quoted = quoted != (ch == '"');
    signs = signs || (!quoted && (ch == '<' || ch == '>' || ch == '|'));
  }
  FUZZ_CHECK(signs || (c.command == line && !c.redirected && c.input.empty()),
             "a line without redirections changed: " + fuzz::shown(line));
  quoted = false;
  for (char ch : c.command) {
    quoted = quoted != (ch == '"');
    FUZZ_CHECK(quoted || (ch != '<' && ch != '>' && ch != '|'),
               "a redirection left in the command of " + fuzz::shown(line));
  }
  for (const std::string *name : {&c.output, &c.input})
    FUZZ_CHECK(name->find_first_of(" <|") == std::string::npos,
               "a name running past its end in " + fuzz::shown(line));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0 || size > 300)
    return 0;
  static sim::Machine m;
  m.drives = {{'C', "/nonexistent/c"}, {'D', "/nonexistent/d"}};
  m.current_drive = static_cast<u8>(2 + (data[0] >> 7));
  m.current_dir[2] = m.current_dir[3] =
      directories[data[0] % std::size(directories)];
  m.flavour = data[0] & 0x40 ? sim::Flavour::ms_dos : sim::Flavour::dosbox;
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  check_path(m, text);
  check_redirections(text);
  return 0;
}
