// The TeleDisk reader: whatever the file, it is refused with a phrase or
// read into an image of whole sectors within 64 MB, whose unreadable
// sectors are listed once each, in order, and hold zeros. No read leaves
// the file (it lies in a buffer of its exact size), and the run of the
// target gives no allocation over 64 MB (run-fuzzers sets
// -malloc_limit_mb), whatever the headers claim.
//
// Input: a byte that chooses the form, then
//   0: a TeleDisk file as it is;
//   1: the same with the header's check made right, so that the fuzzer
//      gets past it to the records;
//   2: the records of a plain file packed with the tests' LZHUF packer
//      under a "td" header, so that they reach the reader through its
//      unpacking;
//   3: a small diskette described by the bytes (geometry, sector data,
//      flags, encodings, order of the records, packing), written by the
//      tests' writer: read back, every sector is the data written, or
//      unreadable exactly where the records say so.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/sim/drives/formats/image_format.h"
#include "support/lzhuf_pack.h"
#include "support/teledisk_writer.h"

namespace {

using sim::formats::SectorImage;
using Bytes = std::vector<u8>;

using fuzz::Cursor;

void check_image(const SectorImage &image) {
  u32 size = image.sector_size;
  FUZZ_CHECK(size >= 128 && size <= 8192 && (size & (size - 1)) == 0,
             "a sector size of " + std::to_string(size));
  FUZZ_CHECK(image.bytes.size() % size == 0, "an image of a part sector");
  FUZZ_CHECK(image.bytes.size() <= sim::formats::most_image_bytes,
             "an image over 64 MB");
  std::size_t sectors = image.bytes.size() / size;
  for (std::size_t i = 0; i < image.unreadable.size(); ++i) {
    std::uint64_t s = image.unreadable[i];
    FUZZ_CHECK(s < sectors, "an unreadable sector past the image");
    FUZZ_CHECK(i == 0 || image.unreadable[i - 1] < s,
               "unreadable sectors out of order or twice");
    FUZZ_CHECK(
        std::all_of(image.bytes.begin() + static_cast<std::ptrdiff_t>(s * size),
                    image.bytes.begin() +
                        static_cast<std::ptrdiff_t>((s + 1) * size),
                    [](u8 b) { return b == 0; }),
        "unreadable sector " + std::to_string(s) + " holds data");
  }
}

// Reads file through the formats' dispatch, as the medium does; the image
// when it was read.
bool read(const Bytes &file, SectorImage *image) {
  std::string fault =
      sim::formats::decode_image(sim::formats::format_of(file), file, image);
  if (!fault.empty()) {
    FUZZ_CHECK(image->bytes.empty(), "a refused file left an image");
    return false;
  }
  check_image(*image);
  return true;
}

void set_header_check(Bytes *file) {
  u16 check = test::teledisk_crc(std::span(*file).first(10));
  (*file)[10] = static_cast<u8>(check);
  (*file)[11] = static_cast<u8>(check >> 8);
}

// Sector data with runs and literals, so that every encoding has work.
Bytes data_of(Cursor &in, std::size_t size) {
  Bytes data;
  while (data.size() < size) {
    u8 kind = in.next();
    std::size_t n = std::min<std::size_t>(1 + kind % 64, size - data.size());
    if (kind & 0x80)
      data.insert(data.end(), n, in.next());
    else
      for (std::size_t i = 0; i < n; ++i)
        data.push_back(in.next());
  }
  return data;
}

void round_trip(Cursor in) {
  unsigned cylinders = 1 + in.next() % 2, heads = 1 + in.next() % 2;
  unsigned per_track = 1 + in.next() % 4, size_code = in.next() % 3;
  unsigned first = in.next() % 3; // the lowest sector number
  bool packed = in.next() & 1;
  std::size_t size = std::size_t{128} << size_code;
  test::TdImage image;
  image.comment = std::string(in.next() % 4, 'c');
  Bytes expected(std::size_t{cylinders} * heads * per_track * size);
  std::vector<std::uint64_t> unreadable;
  for (unsigned t = 0; t < cylinders * heads; ++t) {
    test::TdTrack track{
        static_cast<u8>(t / heads), static_cast<u8>(t % heads), {}};
    std::vector<unsigned> order(per_track);
    std::iota(order.begin(), order.end(), 0u);
    std::rotate(order.begin(), order.begin() + in.next() % per_track,
                order.end());
    if (in.next() & 1)
      std::reverse(order.begin(), order.end());
    for (unsigned n : order) {
      std::uint64_t index = std::uint64_t{t} * per_track + n;
      Bytes data = data_of(in, size);
      u8 how = in.next();
      // Flags: a data error, no data field, left out as free; or a bad
      // copy stored first, or a deleted-data mark, which are no fault.
      u8 flags = how % 8 == 1   ? 0x02
                 : how % 8 == 2 ? 0x20
                 : how % 8 == 3 ? 0x10
                 : how % 8 == 4 ? 0x04
                                : 0;
      test::TdSector s = test::td_sector(
          track.cylinder, track.head, static_cast<u8>(first + n),
          static_cast<u8>(size_code), flags, flags & 0x30 ? Bytes{} : data,
          static_cast<u8>(how / 8 % 3));
      if (how % 8 == 5) {
        test::TdSector bad = s;
        bad.flags = 0x03;
        bad.data.assign(size, 0xE5);
        track.sectors.push_back(bad);
      }
      track.sectors.push_back(s);
      if (flags & 0x32)
        unreadable.push_back(index);
      else
        std::copy(data.begin(), data.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(index * size));
    }
    image.tracks.push_back(track);
  }
  std::sort(unreadable.begin(), unreadable.end());
  if (in.next() & 1)
    std::reverse(image.tracks.begin(), image.tracks.end());
  Bytes file = test::teledisk_file(image);
  if (packed)
    file = test::teledisk_packed(file);
  SectorImage read_back;
  FUZZ_CHECK(read(file, &read_back), "a sound image was refused");
  FUZZ_CHECK(read_back.sector_size == size, "the sector size is lost");
  FUZZ_CHECK(read_back.unreadable == unreadable,
             "other sectors are unreadable than the records say");
  FUZZ_CHECK(read_back.bytes == expected, "the sectors read are not those "
                                          "written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0 || size > (64 << 10))
    return 0;
  Bytes file(data + 1, data + size);
  SectorImage image;
  switch (data[0] % 4) {
  case 0:
    read(file, &image);
    break;
  case 1:
    if (file.size() >= 12)
      set_header_check(&file);
    read(file, &image);
    break;
  case 2:
    if (file.size() >= 12) {
      file[0] = 'T';
      file[1] = 'D';
      file = test::teledisk_packed(file);
      set_header_check(&file);
    }
    read(file, &image);
    break;
  case 3:
    round_trip({data + 1, size - 1});
    break;
  }
  return 0;
}
