// TESTCMD: a command interpreter for the DOSBox runs, named by COMSPEC. It
// records each start, then hands the command, less " /V", to DOSBox's own
// COMMAND.COM, whose COPY refuses that switch but copies the files for real.
//
// Each start appends to C:\TESTCMD.LOG the command tail as received (length
// byte to CR, or to the end of the PSP), the two FCBs the loader put at 5Ch and
// 6Ch (16 bytes each), and the BIOS cursor before and after the inner run; and
// to C:\TESTCMD.MEM the largest free memory block in paragraphs, once its own
// block is cut down, with the sizes of its parent's block and environment. The
// figure has a file of its own: the simulated PC's memory model cannot give
// DOSBox's.
//
// TESTCMD_MODE in the environment picks what it does to the screen after
// the copy: "bottom" leaves the cursor at the start of the bottom line,
// "mid" at column 30 of its row, "text" writes a line through DOS to the
// console; anything else leaves it as the copy left it. TESTCMD_SHORT names
// a file that, when it is there after the copy, is cut to nothing: a copy
// that reports done but left a short file.
#include "tool.h"

#include "base/dos_records.h"

extern "C" u8 image_end[];

namespace {

constexpr u16 tail_offset = offsetof(ProgramSegmentPrefix, tail_length),
              fcb1_offset = offsetof(ProgramSegmentPrefix, fcb1),
              fcb2_offset = offsetof(ProgramSegmentPrefix, fcb2);
constexpr u8 write_only = 0x01;
constexpr u16 file_not_found = 2;

char line[1024]; // a record: up to 129 tail bytes and two FCBs in hex
u16 line_length;
u8 inner_tail[130];
u8 fcb1[16], fcb2[16];

void put(const char *s) {
  while (*s != 0 && line_length < sizeof line)
    line[line_length++] = *s++;
}

void put_hex(u8 v) {
  char digits[4] = {' ', "0123456789ABCDEF"[v >> 4], "0123456789ABCDEF"[v & 15],
                    0};
  put(digits);
}

void put_decimal(u16 v) {
  char digits[6];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v = static_cast<u16>(v / 10);
  } while (v != 0);
  while (n > 0 && line_length < sizeof line)
    line[line_length++] = digits[--n];
}

void put_bytes(const char *name, u16 offset, u16 n) {
  put(name);
  for (u16 i = 0; i < n; ++i)
    put_hex(far_byte(program_segment(), static_cast<u16>(offset + i)));
  put("\r\n");
}

void put_cursor(CursorState c) {
  put_hex(c.row);
  put_hex(c.column);
}

u16 seek_to_end(u16 handle) {
  // 42h 02h: BX the handle, CX:DX the distance; CF and AX on refusal.
  u16 ax = 0x4202;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(u16{0}), "d"(u16{0})
               : "memory");
  return failed ? ax : 0;
}

// Writes the line collected so far to the end of path, creating it first
// when it is not there.
void append_line(const char *path) {
  u16 handle = 0, count = 0;
  u16 error = dos_open(path, write_only, &handle);
  if (error == file_not_found)
    error = create_file(path, &handle);
  else if (error == 0)
    error = seek_to_end(handle);
  if (error == 0)
    dos_write(handle, line, line_length, &count);
  if (error == 0)
    dos_close(handle);
  line_length = 0;
}

u16 largest_free_block() {
  // 48h with BX = FFFFh always fails and gives the largest block in BX.
  u16 ax = 0x4800, bx = 0xFFFF;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "memory", "cc");
  return bx;
}

bool switch_v_at(const u8 *tail, u16 i, u16 end) {
  return i + 2 < end && tail[i] == ' ' && tail[i + 1] == '/' &&
         (tail[i + 2] == 'V' || tail[i + 2] == 'v') &&
         (i + 3 == end || tail[i + 3] == ' ');
}

// The received tail without any " /V" word: what DOSBox's COPY accepts.
void make_inner_tail() {
  const u8 *tail = reinterpret_cast<const u8 *>(std::uintptr_t{tail_offset});
  u16 end = static_cast<u16>(1 + (tail[0] < 127 ? tail[0] : 127));
  u16 n = 1;
  for (u16 i = 1; i < end; ++i) {
    if (switch_v_at(tail, i, end)) {
      i = static_cast<u16>(i + 2);
      continue;
    }
    inner_tail[n++] = tail[i];
  }
  inner_tail[0] = static_cast<u8>(n - 1);
  inner_tail[n] = '\r';
}

bool has_command_switch() {
  u16 i = 1;
  while (i <= inner_tail[0] && inner_tail[i] == ' ')
    ++i;
  return i + 1 <= inner_tail[0] && inner_tail[i] == '/' &&
         (inner_tail[i + 1] == 'C' || inner_tail[i + 1] == 'c');
}

// The offset of the value of the entry name ("NAME="), or 0 when there is
// none.
u16 value_of(const char *name) {
  for (u16 i = 0; environment_byte(i) != 0; ++i) {
    u16 k = 0;
    while (name[k] != 0 && environment_byte(static_cast<u16>(i + k)) ==
                               static_cast<u8>(name[k]))
      ++k;
    if (name[k] == 0)
      return static_cast<u16>(i + k);
    while (environment_byte(i) != 0)
      ++i;
  }
  return 0;
}

void cut_short_file() {
  u16 at = value_of("TESTCMD_SHORT=");
  if (at == 0)
    return;
  char path[80];
  u16 n = 0;
  for (u8 c; n + 1 < sizeof path &&
             (c = environment_byte(static_cast<u16>(at + n))) != 0;
       ++n)
    path[n] = static_cast<char>(c);
  path[n] = 0;
  u16 handle = 0;
  if (dos_open(path, 0, &handle) != 0)
    return;
  dos_close(handle);
  if (create_file(path, &handle) == 0)
    dos_close(handle);
}

bool mode_is(const char *value) {
  static constexpr char name[] = "TESTCMD_MODE=";
  for (u16 i = 0; environment_byte(i) != 0; ++i) {
    u16 k = 0;
    while (name[k] != 0 && environment_byte(static_cast<u16>(i + k)) ==
                               static_cast<u8>(name[k]))
      ++k;
    if (name[k] == 0) {
      u16 v = 0;
      for (; value[v] != 0; ++v)
        if (environment_byte(static_cast<u16>(i + k + v)) !=
            static_cast<u8>(value[v]))
          return false;
      return environment_byte(static_cast<u16>(i + k + v)) == 0;
    }
    while (environment_byte(i) != 0)
      ++i;
  }
  return false;
}

void leave_screen_as_mode_asks(u8 page) {
  CursorState c = bios_cursor(page);
  if (mode_is("bottom"))
    bios_set_cursor_position(page, static_cast<u8>(display_now().rows - 1), 0);
  else if (mode_is("mid"))
    bios_set_cursor_position(page, c.row, 29);
  else if (mode_is("text")) {
    static constexpr char text[] = "TESTCMD WAS HERE\r\n";
    u16 count = 0;
    dos_write(2, text, sizeof text - 1, &count);
  }
}

} // namespace

void program_entry() {
  u8 page = bios_video_state().page;
  CursorState before = bios_cursor(page);
  u16 largest = 0;
  dos_resize_program(paragraphs_through(image_end), &largest);
  put_decimal(largest_free_block());
  // A memory block's size is in the arena header in the paragraph below it.
  constexpr u16 size_field = offsetof(ArenaHeader, paragraphs);
  u16 parent =
      far_word(program_segment(), offsetof(ProgramSegmentPrefix, parent));
  u16 environment =
      far_word(parent, offsetof(ProgramSegmentPrefix, environment));
  put(" free, parent block ");
  put_decimal(far_word(static_cast<u16>(parent - 1), size_field));
  put(", parent environment ");
  put_decimal(far_word(static_cast<u16>(environment - 1), size_field));
  put("\r\n");
  append_line("C:\\TESTCMD.MEM");

  const u8 *tail = reinterpret_cast<const u8 *>(std::uintptr_t{tail_offset});
  // The PSP holds 128 bytes from 80h: a tail of 127 characters loses its CR.
  u16 tail_bytes = static_cast<u16>(tail[0] < 126 ? tail[0] + 2 : 128);
  put_bytes("tail", tail_offset, tail_bytes);
  put_bytes("fcb1", fcb1_offset, 16);
  put_bytes("fcb2", fcb2_offset, 16);
  for (u16 i = 0; i < 16; ++i) {
    fcb1[i] = far_byte(program_segment(), static_cast<u16>(fcb1_offset + i));
    fcb2[i] = far_byte(program_segment(), static_cast<u16>(fcb2_offset + i));
  }

  make_inner_tail();
  // Without /C DOSBox's shell would wait for commands typed at its prompt.
  if (has_command_switch())
    dos_load_and_execute("Z:\\COMMAND.COM", inner_tail, fcb1, fcb2);
  cut_short_file();
  put("cursor");
  put_cursor(before);
  put(" ->");
  put_cursor(bios_cursor(page));
  put("\r\n\r\n");
  append_line("C:\\TESTCMD.LOG");
  leave_screen_as_mode_asks(page);
  dos_exit(0);
}
