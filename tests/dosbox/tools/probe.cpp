// PROBE file: calls the DOS platform layer's wrappers under a real DOS and
// writes what they returned to file, one "name value" line each (numbers in
// hexadecimal), for check-scenario to hold against what DOSBox is known to
// answer. Run from C:\ with C:\IN.TXT holding "ABC" and a drive A:.
#include "tool.h"

// From the linker script: the first byte past the image.
extern "C" u8 image_end[];
extern "C" void *memmove(void *dest, const void *src, std::size_t n);
extern "C" void *memset(void *dest, int c, std::size_t n);
extern "C" int memcmp(const void *a, const void *b, std::size_t n);

namespace {

// Sizes the compiler cannot see, so that the calls stay calls.
volatile std::size_t six = 6, three = 3;

u16 report;
char line[128];
u16 line_length;

void put(const char *s) {
  while (*s != 0 && line_length < sizeof line)
    line[line_length++] = *s++;
}

void put_hex(u32 v) {
  char digits[9];
  int n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n > 0 && line_length < sizeof line)
    line[line_length++] = digits[--n];
}

void end_line() {
  put("\r\n");
  u16 count;
  dos_write(report, line, line_length, &count);
  line_length = 0;
}

void say(const char *name, u32 v) {
  put(name);
  put(" ");
  put_hex(v);
  end_line();
}

void say_text(const char *name, const char *s, u16 n) {
  put(name);
  put(" ");
  for (u16 i = 0; i < n && s[i] != 0; ++i) {
    char one[2] = {s[i], 0};
    put(one);
  }
  end_line();
}

u32 interrupt_vector(u8 n) {
  u16 offset = far_word(0, static_cast<u16>(n * 4));
  u16 segment = far_word(0, static_cast<u16>(n * 4 + 2));
  return u32{segment} << 16 | offset;
}

// INT 16h 05h: CH scan code, CL character into the type-ahead buffer.
void type_key(u16 key) {
  u16 ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "cc");
}

void probe_dos() {
  DosVersion v = dos_version();
  say("version", u32{v.major} << 8 | v.minor);
  say("drive", dos_current_drive());
  char dir[64] = {'?'};
  say("directory_error", dos_current_directory(3, dir));
  say_text("directory", dir, sizeof dir);
  say("directory_bad_drive", dos_current_directory(24, dir));
  u16 info = 0;
  dos_get_device_info(0, &info);
  say("device_stdin", info);
  dos_get_device_info(report, &info);
  say("device_report", info);

  u16 handle = 0;
  say("open_missing", dos_open("NOSUCH.TXT", 0x40, &handle));
  say("open", dos_open("IN.TXT", 0x40, &handle));
  char buffer[8] = {};
  u16 count = 0;
  say("read", dos_read(handle, buffer, sizeof buffer, &count));
  say("read_count", count);
  say_text("read_text", buffer, count);
  say("read_at_end", dos_read(handle, buffer, sizeof buffer, &count));
  say("read_at_end_count", count);
  say("close", dos_close(handle));
  say("close_again", dos_close(handle));
  u16 nul = 0;
  dos_open("NUL", 0x40, &nul);
  dos_get_device_info(nul, &info);
  say("device_nul", info);
  say("set_raw", dos_set_device_info(nul, static_cast<u16>(info | 0x20)));
  dos_close(nul);

  u8 saved = dos_get_break_checking();
  say("break", saved);
  dos_set_break_checking(1);
  say("break_on", dos_get_break_checking());
  dos_set_break_checking(saved);

  u32 before = interrupt_vector(0x24);
  take_critical_error_handling();
  u32 taken = interrupt_vector(0x24);
  say("critical_taken_segment_is_ours",
      (taken >> 16) == program_segment() && taken != before);
  give_back_critical_error_handling();
  say("critical_given_back", interrupt_vector(0x24) == before);
}

void probe_process() {
  const u8 *tail = command_tail();
  say_text("tail", reinterpret_cast<const char *>(tail + 1), 12);
  char comspec[64] = {};
  u16 i = 0;
  while (environment_byte(i) != 0) {
    bool match = true;
    for (u16 k = 0; k < 8; ++k)
      match = match && environment_byte(static_cast<u16>(i + k)) ==
                           static_cast<u8>("COMSPEC="[k]);
    u16 end = i;
    while (environment_byte(end) != 0)
      ++end;
    if (match)
      for (u16 k = static_cast<u16>(i + 8), n = 0; k < end && n < 63; ++k)
        comspec[n++] = static_cast<char>(environment_byte(k));
    i = static_cast<u16>(end + 1);
  }
  say_text("comspec", comspec, sizeof comspec);
  say("environment_far", environment_byte(0x9000));

  u8 fcb1[37] = {}, fcb2[37] = {};
  const char *text = "Copy A:FILE.TXT C:\\FILES";
  const char *rest = text;
  u8 al = dos_parse_file_name(rest, 0x01, fcb1, &rest);
  al = dos_parse_file_name(rest, al, fcb1, &rest);
  say("parse_result", al);
  say("parse_drive", fcb1[0]);
  say_text("parse_name", reinterpret_cast<const char *>(fcb1 + 1), 11);
  say("parse_rest", static_cast<u32>(near_offset(rest) - near_offset(text)));
  dos_parse_file_name(rest, al, fcb2, &rest);
  say("parse2_drive", fcb2[0]);

  u16 start = program_paragraphs();
  say("paragraphs_start_large", start > 0x1000);
  u16 needed = paragraphs_through(image_end);
  u16 largest = 0;
  say("shrink", dos_resize_program(needed, &largest));
  say("paragraphs_after_shrink_right", program_paragraphs() == needed);

  // The canary must survive the child, which DOS may let reuse registers.
  volatile u32 canary = 0x12345678;
  static u8 exec_tail[] = "\x1D/C ECHO CHILD RAN>C:\\EXEC.TXT\r";
  static const u8 blank_fcb[16] = {};
  say("exec",
      dos_load_and_execute("Z:\\COMMAND.COM", exec_tail, blank_fcb, blank_fcb));
  say("exec_canary", canary);
  say("exec_missing",
      dos_load_and_execute("C:\\NOSUCH.COM", exec_tail, blank_fcb, blank_fcb));
  say("grow_back", dos_resize_program(start, &largest));
  say("paragraphs_back", program_paragraphs() == start);
  say("grow_too_far", dos_resize_program(0xFFFF, &largest));
  say("largest_is_start", largest == start);
  say("stack_room_fair", stack_room() > 512 && stack_room() < 1024);
}

void probe_memory_functions() {
  char a[12] = "ABCDEFGHIJ";
  memmove(a + 2, a, six);
  say_text("memmove_up", a, 10);
  char b[12] = "ABCDEFGHIJ";
  memmove(b, b + 2, six);
  say_text("memmove_down", b, 10);
  memset(b, 'z', three);
  say_text("memset", b, 10);
  say("memcmp_less", memcmp("ABC", "ABD", three) < 0);
  say("memcmp_greater", memcmp("ABD", "ABC", three) > 0);
  say("memcmp_equal", memcmp("ABC", "ABC", three) == 0);
}

void probe_bios() {
  VideoState v = bios_video_state();
  say("mode", v.mode);
  say("columns", v.columns);
  say("page", v.page);
  say("rows", bios_rows());
  say("adapter", static_cast<u8>(bios_adapter()));
  say("page_offset", bios_page_offset());
  say("flags3", bios_keyboard_flags3());
  say("model", bios_model_byte());

  bios_set_cursor_type(0x0D0E);
  bios_set_cursor_position(0, 7, 9);
  CursorState c = bios_cursor(0);
  say("cursor", u32{c.row} << 24 | u32{c.column} << 16 | c.type);
  bios_set_cursor_type(0x0607);

  bios_scroll_up(0, 0x1E, 0, 0, 24, 79);
  bios_write_char_attr(0, 'W', 0x4F, 3);
  const u8 cells[] = {'s', 'l', 'o', 'w'};
  write_display_cells(0xB800, 160 * 2, cells, 4, 0x2A, true);
  write_display_cells(0xB800, 160 * 3, cells + 1, 3, 0x3B, false);
  say("scrolled", far_word(0xB800, 160 * 24 + 158));
  say("written_char_attr", far_word(0xB800, 160 * 7 + 18 + 4));
  say("after_char_attr", far_word(0xB800, 160 * 7 + 18 + 6));
  say("cells_retrace", far_word(0xB800, 160 * 2 + 6));
  say("cells_fast", far_word(0xB800, 160 * 3 + 4));
  say("after_cells", far_word(0xB800, 160 * 3 + 6));
  bios_set_border(0);

  say("key_waiting", bios_key_waiting(false));
  type_key(0x1071); // q
  type_key(0x3B00); // F1
  say("key_waiting_typed", bios_key_waiting(false));
  say("key_read", bios_read_key(false));
  say("key_waiting_enhanced", bios_key_waiting(true));
  say("key_read_enhanced", bios_read_key(true));
  say("key_waiting_after", bios_key_waiting(true));
}

} // namespace

void program_entry() {
  char path[80];
  if (!first_word(path, sizeof path) || create_file(path, &report) != 0)
    dos_exit(1);
  probe_dos();
  probe_process();
  probe_memory_functions();
  probe_bios();
  dos_close(report);
  dos_exit(0);
}
