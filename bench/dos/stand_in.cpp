// STANDIN: a small command interpreter whose work all runs on the emulated
// processor, named by COMSPEC (or started from a batch line) when QUILDO's
// cost a file is measured under DOSBox. DOSBox's own shell, its COPY and its
// DOS calls are host code that emulated time does not see; an interpreter
// that takes emulated time is what a real PC runs in their place.
//
//   STANDIN /C COPY source destination [/V] [> file | >> file]
//   STANDIN /C REM anything
//
// It takes its redirection out of the command and makes it itself, copies
// source to destination (into it when it is a directory) through its own
// buffer and gives the copy the source's date and time. With /V it turns
// DOS's verify flag on and reads the copy back: on a disk the verify flag
// makes DOS read each sector back after writing it, and the drives DOSBox
// makes of host folders do not. Then "1 file(s) copied" on standard output,
// code 0; any failure a one-line message and code 1, and no half-written
// copy. It does the least that such a COPY can do: what it costs is a floor
// under what a real interpreter costs.
#include "platform/pc.h"

extern "C" u8 image_end[];

namespace {

constexpr u16 block_bytes = 0xC000;
constexpr u8 read_only = 0x00, write_only = 0x01;
constexpr u16 file_not_found = 2;
constexpr u16 directory_attribute = 0x10;

// The buffer lies past the image, in memory that the loader hands over and
// that nothing has to clear at start.
u8 *const block = image_end;
char line[130];
char source[80], destination[96], target[80];

struct Registers {
  u16 ax, bx, cx, dx;
};

// One INT 21h call with DS:DX as the caller set it; AX on refusal, else 0.
u16 dos_call(Registers &r) {
  bool failed;
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(failed)
               :
               : "memory");
  return failed ? r.ax : 0;
}

u16 address_of(const void *p) {
  return static_cast<u16>(reinterpret_cast<std::uintptr_t>(p));
}

u16 create(const char *path, u16 *handle) {
  Registers r{0x3C00, 0, 0, address_of(path)};
  u16 error = dos_call(r);
  *handle = r.ax;
  return error;
}

u16 delete_file(const char *path) {
  Registers r{0x4100, 0, 0, address_of(path)};
  return dos_call(r);
}

u16 attributes_of(const char *path, u16 *attributes) {
  Registers r{0x4300, 0, 0, address_of(path)};
  u16 error = dos_call(r);
  *attributes = r.cx;
  return error;
}

u16 seek_to_end(u16 handle) {
  Registers r{0x4202, handle, 0, 0};
  return dos_call(r);
}

// 46h: handle 1 becomes another name of handle.
u16 make_standard_output(u16 handle) {
  Registers r{0x4600, handle, 1, 0};
  return dos_call(r);
}

// 57h 00h and 01h: a file's date (DX) and time (CX).
u16 get_stamp(u16 handle, u16 *date, u16 *time) {
  Registers r{0x5700, handle, 0, 0};
  u16 error = dos_call(r);
  *date = r.dx;
  *time = r.cx;
  return error;
}

u16 set_stamp(u16 handle, u16 date, u16 time) {
  Registers r{0x5701, handle, time, date};
  return dos_call(r);
}

// 54h gives the verify flag, 2Eh sets it.
u8 verify_flag() {
  Registers r{0x5400, 0, 0, 0};
  dos_call(r);
  return static_cast<u8>(r.ax);
}

void set_verify_flag(u8 on) {
  Registers r{static_cast<u16>(0x2E00 | on), 0, 0, 0};
  dos_call(r);
}

void say(const char *text) {
  u16 n = 0, count = 0;
  while (text[n] != 0)
    ++n;
  dos_write(1, text, n, &count);
}

[[noreturn]] void fail(const char *text) {
  say(text);
  say("\r\n");
  dos_exit(1);
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The tail from 81h up to its CR, NUL-terminated.
void take_tail() {
  const u8 *tail = command_tail();
  u16 n = 0;
  while (n < sizeof line - 1 && n < 127 && tail[n] != '\r')
    line[n] = static_cast<char>(tail[n]), ++n;
  line[n] = 0;
}

// Copies the word at p (up to a blank, '>' or the end) upper-cased into out
// and returns the first character after it.
char *take_word(char *p, char *out, u16 room) {
  u16 n = 0;
  while (*p != 0 && !blank(*p) && *p != '>') {
    if (n + 1 >= room)
      fail("Filename too long");
    out[n++] = upper(*p++);
  }
  out[n] = 0;
  return p;
}

char *skip_blanks(char *p) {
  while (blank(*p))
    ++p;
  return p;
}

// Cuts "> file" or ">> file" out of the line and points standard output at
// the file, as the interpreter does before it runs the command.
void make_redirection() {
  char *p = line;
  while (*p != 0 && *p != '>')
    ++p;
  if (*p == 0)
    return;
  char *start = p++;
  bool append = *p == '>';
  if (append)
    ++p;
  char *end = take_word(skip_blanks(p), target, sizeof target);
  do
    *start++ = *end;
  while (*end++ != 0);
  if (target[0] == 0)
    fail("Syntax error");
  u16 handle = 0;
  u16 error = dos_open(target, write_only, &handle);
  if (error == file_not_found)
    error = create(target, &handle);
  else if (error == 0 && append)
    error = seek_to_end(handle);
  if (error != 0 || make_standard_output(handle) != 0)
    fail("File creation error");
  dos_close(handle);
}

bool word_is(const char *word, const char *name) {
  while (*name != 0)
    if (upper(*word++) != *name++)
      return false;
  return *word == 0;
}

// A destination that is a directory gets the source's own name.
void complete_destination() {
  u16 n = 0, attributes = 0;
  while (destination[n] != 0)
    ++n;
  bool folder =
      n > 0 && (destination[n - 1] == '\\' || destination[n - 1] == ':');
  if (!folder && attributes_of(destination, &attributes) == 0 &&
      (attributes & directory_attribute) != 0) {
    destination[n++] = '\\';
    folder = true;
  }
  if (!folder)
    return;
  const char *name = source;
  for (const char *p = source; *p != 0; ++p)
    if (*p == '\\' || *p == ':')
      name = p + 1;
  while (*name != 0 && n + 1 < sizeof destination)
    destination[n++] = *name++;
  destination[n] = 0;
}

[[noreturn]] void fail_copy(u16 in, u16 out, const char *text) {
  dos_close(in);
  dos_close(out);
  delete_file(destination);
  fail(text);
}

void copy_file() {
  u16 in = 0, out = 0, date = 0, time = 0;
  if (dos_open(source, read_only, &in) != 0)
    fail("File not found");
  if (create(destination, &out) != 0) {
    dos_close(in);
    fail("File creation error");
  }
  for (;;) {
    u16 got = 0, put = 0;
    if (dos_read(in, block, block_bytes, &got) != 0)
      fail_copy(in, out, "Read error");
    if (got == 0)
      break;
    if (dos_write(out, block, got, &put) != 0 || put != got)
      fail_copy(in, out, "Insufficient disk space");
  }
  if (get_stamp(in, &date, &time) != 0 || set_stamp(out, date, time) != 0)
    fail_copy(in, out, "Write error");
  dos_close(in);
  if (dos_close(out) != 0)
    fail("Write error");
}

void read_copy_back() {
  u16 out = 0, got = 0;
  if (dos_open(destination, read_only, &out) != 0)
    fail("Verify error");
  do
    if (dos_read(out, block, block_bytes, &got) != 0) {
      dos_close(out);
      fail("Verify error");
    }
  while (got != 0);
  dos_close(out);
}

void run_copy(char *p) {
  bool verify = false;
  for (p = skip_blanks(p); *p != 0; p = skip_blanks(p)) {
    if (*p == '/') {
      if (upper(p[1]) != 'V' || !(p[2] == 0 || blank(p[2])))
        fail("Invalid switch");
      verify = true;
      p += 2;
    } else if (source[0] == 0) {
      p = take_word(p, source, sizeof source);
    } else if (destination[0] == 0) {
      p = take_word(p, destination, sizeof destination - 14);
    } else {
      fail("Too many parameters");
    }
  }
  if (source[0] == 0)
    fail("Required parameter missing");
  if (destination[0] == 0)
    destination[0] = '.';
  complete_destination();
  u8 was = verify_flag();
  if (verify)
    set_verify_flag(1);
  copy_file();
  if (verify)
    read_copy_back();
  set_verify_flag(was);
  say("        1 file(s) copied\r\n");
}

} // namespace

void program_entry() {
  u16 largest = 0;
  dos_resize_program(paragraphs_through(image_end + block_bytes), &largest);
  take_tail();
  make_redirection();
  char *p = skip_blanks(line);
  // Without /C an interpreter would wait for commands: this one has none.
  if (p[0] != '/' || upper(p[1]) != 'C')
    dos_exit(0);
  char command[9];
  p = take_word(skip_blanks(p + 2), command, sizeof command);
  if (word_is(command, "REM"))
    dos_exit(0);
  if (!word_is(command, "COPY"))
    fail("Bad command or file name");
  run_copy(p);
  dos_exit(0);
}
