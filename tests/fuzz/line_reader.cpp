// The line reader against the plain model of the line rules, on a disk file
// read in blocks of sizes the input picks and on a character device that
// hands out the input byte by byte and then nothing.
//
// Input: a flags byte (bit 0: the device; bit 1: at_end asked twice before
// each line), four read sizes (0 = as many as asked for), then the bytes of
// the file.
#include <string>

#include "catalogue/line_input.h"
#include "fuzz_support.h"
#include "line_model.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

struct Reads {
  bool device;
  u16 device_handle;
  const u8 *sizes;
  unsigned next_size;
  std::string bytes; // what the device still has to give
  std::size_t given;
};
Reads reads;

} // namespace

// Every read of the program passes here first: the disk file's reads come
// back short as the sizes say, the device's from the input.
extern "C" u16 __real__Z8dos_readtPvtPt(u16 handle, void *p, u16 n, u16 *count);
extern "C" u16 __wrap__Z8dos_readtPvtPt(u16 handle, void *p, u16 n,
                                        u16 *count) {
  if (reads.device && handle == reads.device_handle) {
    FUZZ_CHECK(n == 1, "a character device read of more than one byte");
    *count = 0;
    if (reads.given < reads.bytes.size()) {
      *static_cast<u8 *>(p) = static_cast<u8>(reads.bytes[reads.given++]);
      *count = 1;
    }
    return 0;
  }
  u16 size = reads.sizes[reads.next_size++ % 4];
  return __real__Z8dos_readtPvtPt(handle, p, size != 0 && size < n ? size : n,
                                  count);
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 5)
    return 0;
  static test::TempDir dir("fuzz-lines");
  bool device = data[0] & 1;
  bool ask_twice = data[0] & 2;
  std::string bytes(reinterpret_cast<const char *>(data + 5), size - 5);
  reads = Reads{device, 0, data + 1, 0, bytes, 0};
  if (!device)
    dir.write("FILE.TXT", bytes);
  static sim::Machine m;
  m.drives = {{'C', dir.path}};
  sim::Attached attached(m);
  start_failure_handling();
  start_string_space();
  start_inputs(5);
  Text name = device ? "PRN"_t : "FILE.TXT"_t;
  FUZZ_CHECK(!fuzz::raises_failure([&] { open_input(name, 2); }),
             "the input did not open");
  reads.device_handle = static_cast<u16>(m.handles.rbegin()->first);
  fuzz::ModelLines model = fuzz::model_lines_of(bytes, device);
  std::size_t count = 0;
  bool failed = false, end = false;
  static Text line;
  for (;;) {
    failed = fuzz::raises_failure([&] { end = at_end(2); });
    if (!failed && ask_twice)
      failed = fuzz::raises_failure([&] { end = at_end(2); });
    if (failed || end)
      break;
    TextMark mark = mark_text();
    failed = fuzz::raises_failure([&] { line = read_line(2); });
    if (failed)
      break;
    FUZZ_CHECK(count < model.lines.size(),
               "a line beyond the model's " +
                   std::to_string(model.lines.size()));
    FUZZ_CHECK(test::str(line) == model.lines[count],
               "line " + std::to_string(count + 1) + " is " +
                   fuzz::shown(test::str(line)) + ", the model's " +
                   fuzz::shown(model.lines[count]));
    ++count;
    release_text(mark);
  }
  FUZZ_CHECK(failed == model.too_long, "a failure the model does not have");
  FUZZ_CHECK(count == model.lines.size(),
             std::to_string(count) + " lines, the model's " +
                 std::to_string(model.lines.size()));
  if (!failed) {
    FUZZ_CHECK(fuzz::raises_failure([] { read_line(2); }),
               "a read at the end gave a line");
    FUZZ_CHECK(!fuzz::raises_failure([] { close_input(2); }),
               "the close failed");
    FUZZ_CHECK(m.handles.size() == 5, "the handle stayed open");
  }
  return 0;
}
