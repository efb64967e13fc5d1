// PROBE file: runs the platform contract of tests/contract on the real
// services and writes one line a case to file: "ok NAME ANSWER", or
// "differs NAME ANSWER, expected EXPECTED"; then "end COUNT", the count of
// cases run, so that check-scenario sees a run cut short. Run on the machine
// that tests/contract/machine describes.
#include "contract/contract.h"
#include "tool.h"

// From the linker script: the first byte past the image.
extern "C" u8 image_end[];

namespace {

u16 report_file;
u16 cases_run;
char line[200];
u16 line_length;

void put(const char *s) {
  while (*s != 0 && line_length < sizeof line - 2)
    line[line_length++] = *s++;
}

void write_line() {
  put("\r\n");
  u16 count;
  dos_write(report_file, line, line_length, &count);
  line_length = 0;
}

void report(const ContractCase &c, const Answer &got, bool as_expected) {
  ++cases_run;
  put(as_expected ? "ok " : "differs ");
  put(c.name);
  put(" ");
  put(got.text);
  if (!as_expected) {
    put(", expected ");
    put(c.expected);
  }
  write_line();
}

u32 interrupt_vector(u8 n) {
  u16 offset = far_word(0, static_cast<u16>(n * 4));
  u16 segment = far_word(0, static_cast<u16>(n * 4 + 2));
  return u32{segment} << 16 | offset;
}

} // namespace

u16 probe_display_word(u16 segment, u16 offset) {
  return far_word(segment, offset);
}

bool probe_critical_errors_come_to_program() {
  return (interrupt_vector(0x24) >> 16) == program_segment();
}

void probe_type_key(u16 key) {
  // INT 16h 05h: CH scan code, CL character into the type-ahead buffer.
  u16 ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "cc");
}

const void *probe_image_end() { return image_end; }

// The palette register's copy: the colour in the low five bits.
u8 probe_border() { return far_byte(bios_data_segment, 0x66) & 0x1F; }

void program_entry() {
  char path[80];
  if (!first_word(path, sizeof path) || create_file(path, &report_file) != 0)
    dos_exit(1);
  run_contract(report);
  Answer count{};
  answer_hex(count, cases_run);
  count.text[count.length] = 0;
  put("end ");
  put(count.text);
  write_line();
  dos_close(report_file);
  dos_exit(0);
}
