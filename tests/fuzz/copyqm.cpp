// The CopyQM reader: whatever the file, it gives a phrase or a diskette,
// never reading outside the file and never holding more than
// most_image_bytes (run-fuzzers sets -malloc_limit_mb to that). A diskette
// it gives is whole sectors, records nothing unreadable (the format has no
// way to), and holds what a plain walk over the runs here makes of the
// body, zeros after it.
//
// Input: a byte that chooses the form, then the file. In the second form
// the file's header gets CopyQM's signature and a checksum that holds, so
// that the runs are reached without the fuzzer solving the sum.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/sim/drives/formats/image_format.h"

namespace {

using sim::formats::SectorImage;

constexpr std::size_t header_size = 133;

void seal(std::vector<u8> &file) {
  if (file.size() < header_size)
    return;
  file[0] = 'C';
  file[1] = 'Q';
  file[2] = 0x14;
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < header_size; ++i)
    sum += file[i];
  file[header_size - 1] = static_cast<u8>(0x100 - (sum & 0xFF));
}

// Each run of the body against the image, byte by byte: a count as a
// signed 16-bit number, then that many bytes, or one byte for a negative
// count repeated as many times as the count is below zero.
void check_runs(const std::vector<u8> &file, const SectorImage &image) {
  std::size_t at = header_size + (file[0x6F] | file[0x70] << 8);
  std::size_t k = 0;
  const std::vector<u8> &out = image.bytes;
  while (at + 2 <= file.size() && k < out.size()) {
    int count = static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
    at += 2;
    for (int i = 0; i < count; ++i, ++k)
      FUZZ_CHECK(
          k < out.size() && at + static_cast<std::size_t>(i) < file.size() &&
              out[k] == file[at + static_cast<std::size_t>(i)],
          "a literal run is not in the image at byte " + std::to_string(k));
    for (int i = 0; i > count; --i, ++k)
      FUZZ_CHECK(k < out.size() && at < file.size() && out[k] == file[at],
                 "a repeated byte is not in the image at byte " +
                     std::to_string(k));
    at += count > 0 ? static_cast<std::size_t>(count) : count < 0 ? 1 : 0;
  }
  FUZZ_CHECK(at >= file.size(), "the image took fewer runs than the body has");
  for (; k < out.size(); ++k)
    FUZZ_CHECK(out[k] == 0,
               "a byte after the body is not zero: " + std::to_string(k));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0)
    return 0;
  std::vector<u8> file(data + 1, data + size);
  if (data[0] & 1)
    seal(file);
  SectorImage image;
  std::string fault = sim::formats::decode_copyqm(file, &image);
  if (!fault.empty())
    return 0;
  FUZZ_CHECK(image.sector_size >= 128 && image.sector_size <= 8192,
             "a sector size of " + std::to_string(image.sector_size));
  FUZZ_CHECK(image.bytes.size() % image.sector_size == 0,
             "the image is not whole sectors");
  FUZZ_CHECK(image.bytes.size() <= sim::formats::most_image_bytes,
             "the image is larger than most_image_bytes");
  FUZZ_CHECK(!image.bytes.empty(), "an empty image");
  FUZZ_CHECK(image.unreadable.empty(), "a CopyQM image has no unreadable list");
  check_runs(file, image);
  return 0;
}
