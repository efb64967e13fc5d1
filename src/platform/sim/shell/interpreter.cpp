#include "platform/sim/shell/interpreter.h"

#include "platform/sim/bios/teletype.h"
#include "platform/sim/dos/drive_files.h"
#include "platform/sim/shell/copy_command.h"
#include "platform/sim/shell/redirection.h"

namespace sim {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string &s) {
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b]))
    ++b;
  while (e > b && blank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

void write_inherited_output(Machine &m, const std::string &bytes) {
  Stream &s = m.stdout_;
  if (s.kind == Stream::console)
    write_console(m, bytes);
  else if (s.kind == Stream::file && s.host_write)
    s.host_write(reinterpret_cast<const u8 *>(bytes.data()),
                 static_cast<u16>(bytes.size()));
  else if (s.kind == Stream::file)
    s.bytes.insert(s.bytes.end(), bytes.begin(), bytes.end());
}

void deliver(Machine &m, const RedirectedCommand &out,
             const std::string &bytes) {
  DosPath p;
  if (!out.redirected) {
    write_inherited_output(m, bytes);
    return;
  }
  if (resolve_path(m, out.output, &p) != 0)
    return;
  const Device *device = device_at(m, p);
  if (device && device->kind == Device::console)
    write_console(m, bytes);
  else if (!device)
    write_file(
        m, p,
        std::span(reinterpret_cast<const u8 *>(bytes.data()), bytes.size()),
        out.append);
}

// The command less every " /V" word, as the interpreter of the DOSBox runs
// hands it on: DOSBox's COPY refuses that switch.
std::string without_verify_words(const std::string &line) {
  std::string rest;
  for (std::size_t i = 0; i < line.size(); ++i) {
    bool word = line[i] == ' ' && i + 2 < line.size() && line[i + 1] == '/' &&
                upper(line[i + 2]) == 'V' &&
                (i + 3 == line.size() || line[i + 3] == ' ');
    if (word)
      i += 2;
    else
      rest += line[i];
  }
  return rest;
}

} // namespace

// DOSBox refuses a program it cannot open as "file not found", whatever
// was missing; MS-DOS tells a missing drive or directory apart.
u16 start_program(Machine &m, const std::string &path,
                  const std::vector<u8> &tail) {
  auto refused = [&m](u16 error) {
    return rules_of(m.flavour).exec_says_file_not_found
               ? dos_error_file_not_found
               : error;
  };
  DosPath p;
  if (u16 error = resolve_path(m, path, &p))
    return refused(error);
  if (p.text() == "Z:\\COMMAND.COM") {
    run_interpreter(m, tail);
    return 0;
  }
  DriveEntry e;
  if (u16 error = look_up(m, p, &e))
    return refused(error);
  return e.directory() ? dos_error_file_not_found : dos_error_invalid_format;
}

void run_interpreter(Machine &m, const std::vector<u8> &tail) {
  // The PSP keeps 128 bytes of the tail, and DOSBox's shell reads at most
  // 126 characters of them: the last of a 127-character tail is lost.
  std::string line(tail.begin() + 1,
                   tail.begin() + 1 + std::min<int>(tail[0], 126));
  line = trimmed(line.substr(0, line.find_first_of("\r\n")));
  if (!rules_of(m.flavour).copy_knows_verify)
    line = without_verify_words(line);
  if (upper(line.substr(0, 2)) != "/C")
    return;
  line = line.substr(2);
  RedirectedCommand out = split_redirections(line);
  line = trimmed(out.command);
  std::size_t end = line.find_first_of(" \t/=");
  if (upper(line.substr(0, end)) != "COPY")
    return;
  deliver(m, out,
          copy_files(m, end == std::string::npos ? "" : line.substr(end)));
}

bool append_to_file(Machine &m, const std::string &path,
                    const std::string &bytes) {
  DosPath p;
  return resolve_path(m, path, &p) == 0 &&
         write_file(m, p,
                    std::span(reinterpret_cast<const u8 *>(bytes.data()),
                              bytes.size()),
                    true) == 0;
}

} // namespace sim
