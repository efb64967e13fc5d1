// The DOS services beyond handles: version, drive and directory, Ctrl-Break
// and critical errors, memory, the file-name parser, the program segment
// prefix and the environment, the program's end. Load-and-execute is the
// shell's (shell/exec.cpp): it is where DOS hands over to the program it
// starts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/string_space.h"
#include "platform/sim/attached.h"
#include "platform/sim/bios/teletype.h"
#include "platform/sim/dos/dos_path.h"
#include "platform/sim/dos/file_name_parser.h"

namespace sim {

namespace {

bool drive_present(const Machine &m, int drive) {
  return drive >= 0 && drive < 26 &&
         drive_present(m, static_cast<char>('A' + drive));
}

// The drives that drive_present finds, from the few the machine has: the
// file-name parser asks for them three times a COPY.
u32 drive_bits(const Machine &m) {
  u32 bits = 0;
  auto take = [&bits](char letter) {
    if (letter >= 'A' && letter <= 'Z')
      bits |= 1u << (letter - 'A');
  };
  for (const auto &[letter, drive] : m.drives)
    take(letter);
  for (char letter : m.builtin_drives)
    take(letter);
  return bits;
}

} // namespace

} // namespace sim

using namespace sim;

DosVersion dos_version() { return machine().version; }

DosDateAndTime dos_date_and_time() {
  Machine &m = machine();
  if (m.clock)
    return *m.clock;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  int year = std::clamp(tm.tm_year + 1900, 1980, 2099);
  return {static_cast<u16>(year),      static_cast<u8>(tm.tm_mon + 1),
          static_cast<u8>(tm.tm_mday), static_cast<u8>(tm.tm_hour),
          static_cast<u8>(tm.tm_min),  static_cast<u8>(tm.tm_sec)};
}

u8 dos_current_drive() { return machine().current_drive; }

u16 dos_current_directory(u8 drive, char *dir) {
  Machine &m = machine();
  int d = drive == 0 ? m.current_drive : drive - 1;
  u16 error = injected_fault("current_directory");
  if (!error && !drive_present(m, d))
    error = dos_error_invalid_drive;
  if (!error) {
    const std::string &cwd = m.current_dir[static_cast<std::size_t>(d)];
    std::size_t n = cwd.size() < 63 ? cwd.size() : 63;
    std::memcpy(dir, cwd.data(), n);
    dir[n] = 0;
  }
  if (call_wanted())
    log_call("current_directory", std::to_string(drive),
             answer_of(error, "ok"));
  return error;
}

u8 dos_get_break_checking() { return machine().break_checking; }

void dos_set_break_checking(u8 on) {
  machine().break_checking = on ? 1 : 0;
  if (call_wanted())
    log_call("break", std::to_string(on ? 1 : 0));
}

void take_critical_error_handling() {
  Machine &m = machine();
  m.critical_errors_taken = true;
  ++m.critical_error_takeovers;
  if (call_wanted())
    log_call("take critical errors");
}

void give_back_critical_error_handling() {
  machine().critical_errors_taken = false;
  if (call_wanted())
    log_call("give back critical errors");
}

void dos_direct_console_output(u8 c) {
  Machine &m = machine();
  if (c == 0x07) {
    ++m.bells;
    return;
  }
  m.console_output.push_back(c);
  write_console(m, std::string(1, static_cast<char>(c)));
}

// The block can grow into the free memory right above it.
u16 dos_resize_program(u16 paragraphs, u16 *largest) {
  Machine &m = machine();
  u32 total = u32{m.memory_paragraphs} + m.free_paragraphs;
  u16 error = injected_fault("resize");
  if (!error && paragraphs > total)
    error = dos_error_no_memory;
  if (error == dos_error_no_memory)
    *largest = static_cast<u16>(total > 0xFFFF ? 0xFFFF : total);
  if (!error) {
    m.memory_paragraphs = paragraphs;
    m.free_paragraphs = static_cast<u16>(total - paragraphs);
  }
  if (call_wanted())
    log_call("resize", hex(paragraphs, 4), answer_of(error, "ok"));
  return error;
}

u16 program_paragraphs() { return machine().memory_paragraphs; }

// The image of the DOS build puts the string space last, so the block must
// reach the image's fixed part plus the string space up to end. The host
// build keeps that model: image_paragraphs for everything below the string
// space, then the bytes of it in use.
u16 paragraphs_through(const void *end) {
  Machine &m = machine();
  const u8 *e = static_cast<const u8 *>(end);
  if (e < string_space || e > string_space + string_space_size) {
    char what[96];
    std::snprintf(what, sizeof what,
                  "paragraphs_through: an end outside the string space");
    stop_on_misuse(what);
  }
  std::size_t used = static_cast<std::size_t>(e - string_space);
  return static_cast<u16>(m.image_paragraphs + (used + 15) / 16);
}

const void *end_of_block(u16 paragraphs) {
  Machine &m = machine();
  if (paragraphs <= m.image_paragraphs)
    return string_space;
  std::size_t bytes =
      static_cast<std::size_t>(paragraphs - m.image_paragraphs) * 16u;
  // Past the string space the block's end no longer matters.
  return string_space + std::min<std::size_t>(bytes, string_space_size);
}

u8 dos_parse_file_name(const char *text, u8 options, u8 *fcb,
                       const char **rest) {
  Machine &m = machine();
  ParseResult r = parse_file_name(m.flavour, text, options, fcb, drive_bits(m),
                                  m.current_drive);
  *rest = text + r.used;
  if (call_wanted())
    log_call("parse", std::string(text, r.used) + " " + hex(options),
             hex(r.al));
  return r.al;
}

const u8 *command_tail() { return machine().psp.tail; }

// The program reads the environment a byte a call, the whole block before
// every start of the interpreter: the byte is taken from the attached
// machine without the sampling of the string space, which the reading
// leaves as it was and the next other service samples anyway.
u8 environment_byte(u16 i) {
  const std::vector<u8> &block =
      (attachment.machine ? *attachment.machine : machine()).environment_block;
  return i < block.size() ? block[i] : 0;
}

void dos_exit(u8 code) {
  log_call("exit", std::to_string(code));
  end_program(code);
}

void dos_end_without_code() {
  log_call("end without code");
  machine().ended_without_code = true;
  end_program(0);
}

u16 stack_room() { return machine().stack_room; }
