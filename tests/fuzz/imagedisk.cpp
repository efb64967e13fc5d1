// The ImageDisk reader: whatever the file, it gives a fault, or a raw image
// of whole sectors within the 64 MB bound whose unreadable sectors are
// listed once each, in order, and hold zeros. No read leaves the file (it
// lies in a buffer of its exact size).
//
// Input: a byte that chooses the form, then either the file after its
// "IMD " signature, or the description of a diskette that the target
// writes as an ImageDisk file (support/imagedisk_file.h): its geometry,
// each sector's record type and fill byte, the order of the sectors in
// each track and of the tracks in the file, the maps, tracks left out and
// tracks recorded twice. Read back, that file must give the diskette's raw
// image exactly: each sector from the first record of it that was read, in
// the place its cylinder, head and number give, and every other one
// unreadable.
#include <algorithm>
#include <bit>
#include <map>
#include <vector>

#include "fuzz_support.h"
#include "platform/sim/drives/formats/image_format.h"
#include "support/imagedisk_file.h"

namespace {

namespace formats = sim::formats;
using imagedisk_file::Sector;
using imagedisk_file::Track;

using fuzz::Cursor;

template <class T> void shuffle(std::vector<T> &v, Cursor &in) {
  for (std::size_t i = v.size(); i > 1; --i)
    std::swap(v[i - 1], v[in.next() % i]);
}

void check_any(const formats::SectorImage &image) {
  FUZZ_CHECK(image.bytes.size() <= formats::most_image_bytes,
             "an image over 64 MB");
  FUZZ_CHECK(image.sector_size >= 128 && image.sector_size <= 8192 &&
                 std::has_single_bit(image.sector_size),
             "a sector of " + std::to_string(image.sector_size) + " bytes");
  FUZZ_CHECK(image.bytes.size() % image.sector_size == 0,
             "an image of a part sector");
  std::size_t sectors = image.bytes.size() / image.sector_size;
  for (std::size_t i = 0; i < image.unreadable.size(); ++i) {
    std::uint64_t s = image.unreadable[i];
    FUZZ_CHECK(s < sectors, "an unreadable sector past the image");
    FUZZ_CHECK(i == 0 || image.unreadable[i - 1] < s,
               "unreadable sectors out of order or twice");
    auto at = image.bytes.begin() +
              static_cast<std::ptrdiff_t>(s * image.sector_size);
    FUZZ_CHECK(
        std::all_of(at, at + image.sector_size, [](u8 b) { return b == 0; }),
        "an unreadable sector holds bytes");
  }
}

// The diskette the input describes, as tracks and as the raw image and
// unreadable sectors they must give.
struct Model {
  std::vector<Track> tracks;
  std::vector<u8> raw;
  std::vector<std::uint64_t> unreadable;
  u32 sector_size = 0;
};

Model model_of(Cursor in) {
  u8 cylinders = static_cast<u8>(1 + in.next() % 4);
  u8 heads = static_cast<u8>(1 + in.next() % 2);
  u8 spt = static_cast<u8>(1 + in.next() % 12);
  u8 code = static_cast<u8>(in.next() % 3);
  u8 first = static_cast<u8>(in.next() % 2);
  std::size_t size = std::size_t{128} << code;
  Model m;
  m.sector_size = static_cast<u32>(size);
  std::size_t slots = std::size_t{cylinders} * heads * spt;
  // Each slot's bytes from the first record of it that was read.
  std::map<std::size_t, std::vector<u8>> read;
  for (u8 c = 0; c < cylinders; ++c)
    for (u8 h = 0; h < heads; ++h) {
      bool last = c + 1 == cylinders && h + 1 == heads;
      u8 form = in.next();
      // The last track sets the geometry's extent: it is always there.
      if (!last && form % 8 == 0)
        continue;
      Track t{static_cast<u8>(in.next() % 6), c, h, code, {}};
      t.cylinder_map = form & 0x10;
      t.head_map = form & 0x20;
      t.map_value = in.next();
      for (u8 n = 0; n < spt; ++n) {
        std::size_t slot = (std::size_t{c} * heads + h) * spt + n;
        u8 type = in.next() % 9;
        Sector s{static_cast<u8>(first + n), type, {}};
        if (imagedisk_file::type_fills(type))
          s.bytes.assign(1, in.next());
        else if (type != 0)
          s.bytes = imagedisk_file::sector_bytes(slot, size);
        t.sectors.push_back(s);
      }
      shuffle(t.sectors, in);
      m.tracks.push_back(t);
    }
  // Tracks recorded again, after all the others.
  for (std::size_t again = in.next() % 3; again > 0 && !m.tracks.empty();
       --again) {
    Track t = m.tracks[in.next() % m.tracks.size()];
    for (Sector &s : t.sectors)
      if (in.next() % 2 == 0) {
        s.type = 0;
        s.bytes.clear();
      }
    m.tracks.push_back(t);
  }
  // Any order of tracks: the first record read of a sector counts,
  // wherever it is in the file.
  shuffle(m.tracks, in);
  for (const Track &t : m.tracks)
    for (const Sector &s : t.sectors) {
      std::size_t slot =
          (std::size_t{t.cylinder} * heads + t.head) * spt + (s.number - first);
      if (s.type == 0 || s.type > 4 || read.count(slot))
        continue;
      read[slot] = imagedisk_file::type_fills(s.type)
                       ? std::vector<u8>(size, s.bytes[0])
                       : s.bytes;
    }
  m.raw.assign(slots * size, 0);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    auto it = read.find(slot);
    if (it == read.end())
      m.unreadable.push_back(slot);
    else
      std::copy(it->second.begin(), it->second.end(),
                m.raw.begin() + static_cast<std::ptrdiff_t>(slot * size));
  }
  return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0 || size > 65536)
    return 0;
  formats::SectorImage image;
  if (data[0] % 2 == 0) {
    std::vector<u8> file = {'I', 'M', 'D', ' '};
    file.insert(file.end(), data + 1, data + size);
    if (formats::decode_imagedisk(file, &image).empty())
      check_any(image);
    else
      FUZZ_CHECK(image.bytes.empty() && image.unreadable.empty(),
                 "a refused image left sectors");
    return 0;
  }
  Model m = model_of({data + 1, size - 1});
  std::vector<u8> file = imagedisk_file::bytes_of(m.tracks);
  std::string fault = formats::decode_imagedisk(file, &image);
  FUZZ_CHECK(fault.empty(), "a sound image refused: " + fault);
  check_any(image);
  FUZZ_CHECK(image.sector_size == m.sector_size,
             "sectors of " + std::to_string(image.sector_size) +
                 " bytes, not " + std::to_string(m.sector_size));
  FUZZ_CHECK(image.bytes.size() == m.raw.size(),
             "an image of " + std::to_string(image.bytes.size()) +
                 " bytes, not " + std::to_string(m.raw.size()));
  for (std::size_t s = 0; s * m.sector_size < m.raw.size(); ++s) {
    auto from = static_cast<std::ptrdiff_t>(s * m.sector_size);
    FUZZ_CHECK(std::equal(m.raw.begin() + from,
                          m.raw.begin() + from + m.sector_size,
                          image.bytes.begin() + from),
               "sector " + std::to_string(s) + " holds other bytes");
  }
  FUZZ_CHECK(
      image.unreadable == m.unreadable,
      "other sectors unreadable: " + std::to_string(image.unreadable.size()) +
          " for " + std::to_string(m.unreadable.size()));
  return 0;
}
