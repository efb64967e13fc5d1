// DOS text files read line by line: lines end with CR and an optional LF, a
// Ctrl-Z ends a disk file, and a character device is read a byte at a time.
#include "catalogue/line_input.h"

#include "catalogue/file_name.h"
#include "platform/host_notices.h"
#include "trap/failure_trap.h"

namespace {

constexpr u16 block_size = 512;
constexpr u8 open_read_deny_none = 0x40;
constexpr u8 cr = 0x0D, lf = 0x0A, nul = 0x00, ctrl_z = 0x1A;
constexpr i32 input_count = 2;

struct Input {
  bool open;
  bool device;
  bool more; // cleared for good at the first end of input
  u16 handle;
  u16 fill, position;
  u16 lines; // read so far
  u8 buffer[block_size];
};

Input inputs[input_count]; // input n is inputs[n - 1]
u8 major_version;

bool valid(i32 number) { return number >= 1 && number <= input_count; }
bool is_open(i32 number) { return valid(number) && inputs[number - 1].open; }

Input &open_one(i32 number) {
  if (!is_open(number))
    fail();
  return inputs[number - 1];
}

// The next byte, or -1 at the end of input.
int read_byte(Input &in) {
  if (!in.more)
    return -1;
  if (in.position == in.fill) {
    u16 count = 0;
    u16 error =
        dos_read(in.handle, in.buffer, in.device ? 1 : block_size, &count);
    if (error) {
      fail_at(RunStep::reading, error);
    }
    in.fill = count;
    in.position = 0;
    if (count == 0) {
      in.more = false;
      return -1;
    }
  }
  u8 c = in.buffer[in.position++];
  if (c == ctrl_z && !in.device) {
    in.more = false;
    return -1;
  }
  return c;
}

void give_back_byte(Input &in) { --in.position; }

// How many bytes from the read position need no rule of their own.
u16 plain_run(const Input &in) {
  u16 i = in.position;
  while (i < in.fill) {
    u8 c = in.buffer[i];
    if (c == cr || c == lf || c == nul || (c == ctrl_z && !in.device))
      break;
    ++i;
  }
  return static_cast<u16>(i - in.position);
}

[[noreturn]] void fail_too_long() { fail_at(RunStep::line_too_long); }

void store(Text *line, const u8 *p, u16 n) {
  if (line->length + n > line_limit)
    fail_too_long();
  append_bytes(line, p, n);
}

void open_handle(Input &in, const char *path) {
  u16 handle = 0;
  u16 error = dos_open(path, open_read_deny_none, &handle);
  note_path_step(RunStep::opening, path, error);
  if (error)
    fail();
  u16 info = 0;
  bool device = false;
  if (dos_get_device_info(handle, &info) == 0 && (info & device_is_character))
    device = true;
  if (device && dos_set_device_info(handle, (info | device_is_raw) & 0xFF)) {
    dos_close(handle);
    fail();
  }
  in.handle = handle;
  in.device = device;
  in.fill = in.position = in.lines = 0;
  in.more = true;
  in.open = true;
}

} // namespace

void start_inputs(u8 dos_major) {
  for (Input &in : inputs)
    in.open = false;
  major_version = dos_major;
}

void open_input(Text name, i32 number) {
  note_step(RunStep::list_name, nullptr, 0, 0);
  if (major_version < 3 || name.length == 0)
    fail();
  bool device = unreadable_device_name(name);
  char path[full_path_limit + 1];
  full_path_of(name, path);
  if (device)
    fail_at(RunStep::list_device);
  if (!valid(number) || is_open(number))
    fail();
  open_handle(inputs[number - 1], path);
}

Text read_line(i32 number) {
  check_stack();
  Input &in = open_one(number);
  note_line(in.handle, ++in.lines, nullptr, 0);
  int c = read_byte(in);
  if (c < 0) {
    fail_at(RunStep::past_end);
  }
  Text line = open_text();
  bool after_lf = false;
  // Every byte read counts against the limit, the NULs that are dropped
  // too: a device that hands out NULs without end (DOSBox's NUL) fails as
  // a line too long instead of being read for ever.
  i32 read = 0;
  for (; c >= 0 && !(c == cr && !after_lf); c = read_byte(in)) {
    u8 b = static_cast<u8>(c);
    if (++read > line_limit)
      fail_too_long();
    after_lf = b == lf;
    if (b != nul)
      store(&line, &b, 1);
    if (!after_lf && b != nul && b != cr) {
      u16 n = plain_run(in);
      store(&line, in.buffer + in.position, n);
      in.position = static_cast<u16>(in.position + n);
      read += n;
    }
  }
  if (c == cr && (c = read_byte(in)) >= 0 && c != lf)
    give_back_byte(in);
  note_line(in.handle, in.lines, line.bytes, line.length);
  return line;
}

void note_at_line(i32 number, Text line) {
  const Input &in = open_one(number);
  note_line(in.handle, in.lines, line.bytes, line.length);
}

bool input_is_device(i32 number) { return open_one(number).device; }

bool at_end(i32 number) {
  Input &in = open_one(number);
  if (read_byte(in) < 0)
    return true;
  give_back_byte(in);
  return false;
}

void close_input(i32 number) {
  if (!is_open(number))
    return;
  Input &in = inputs[number - 1];
  in.open = false;
  if (dos_close(in.handle))
    fail();
}

void close_all_inputs() {
  for (i32 n = 1; n <= input_count; ++n)
    close_input(n);
}
