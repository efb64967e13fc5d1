// The ImageDisk reader against images written from their description
// (support/imagedisk_file.h): the raw image it makes, sector by sector,
// whatever the order of tracks and sectors; which sectors it lists as
// unreadable; and the faults of images that are damaged or claim too much.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/sim/drives/formats/image_format.h"
#include "support/imagedisk_file.h"

namespace {

using imagedisk_file::Sector;
using imagedisk_file::Track;
using Tracks = std::vector<Track>;

// A 360 KB diskette: 40 cylinders, 2 heads, 9 sectors of 512 bytes.
constexpr std::size_t spt = 9, sectors_360 = 720;

Tracks diskette_360() { return imagedisk_file::diskette(40, 2, 9); }

// The sector of an in-order diskette that is slot of the raw image.
Sector &slot(Tracks &t, std::size_t n) { return t[n / spt].sectors[n % spt]; }

// Each track's sectors as a diskette with interleave 2 passes them (1, 6,
// 2, 7, ...), and the tracks from the last to the first.
Tracks interleaved(Tracks t) {
  for (Track &track : t) {
    std::vector<Sector> order;
    for (std::size_t start = 0; start < 2; ++start)
      for (std::size_t i = start; i < track.sectors.size(); i += 2)
        order.push_back(track.sectors[i]);
    track.sectors = order;
  }
  std::reverse(t.begin(), t.end());
  return t;
}

std::vector<u8> fill(u8 v) { return {v}; }

// Sectors from first to the diskette's last, as a row's unreadable ones.
std::vector<std::uint64_t> slots_from(std::uint64_t first) {
  std::vector<std::uint64_t> slots;
  for (std::uint64_t s = first; s < sectors_360; ++s)
    slots.push_back(s);
  return slots;
}

std::map<std::size_t, int> unreadable_from(std::size_t first) {
  std::map<std::size_t, int> zeros;
  for (std::size_t s = first; s < sectors_360; ++s)
    zeros[s] = -1;
  return zeros;
}

struct Row {
  const char *case_;
  std::function<std::vector<u8>()> file;
  std::string fault = "";
  std::size_t sectors = sectors_360, size = 512;
  // Sectors whose bytes are not the diskette's: a fill byte, or -1 for
  // zeros (every unreadable sector).
  std::map<std::size_t, int> changed = {};
  std::vector<std::uint64_t> unreadable = {};
};

std::vector<u8> file_of(const Tracks &t) { return imagedisk_file::bytes_of(t); }

const Row rows[] = {
    {"a 360 KB diskette in order", [] { return file_of(diskette_360()); }},
    {"interleaved sectors, tracks from the last",
     [] { return file_of(interleaved(diskette_360())); }},
    {"a 720 KB diskette",
     [] { return file_of(imagedisk_file::diskette(80, 2, 9)); }, "", 1440},
    {"one head, sectors of 256 bytes numbered from 0",
     [] { return file_of(imagedisk_file::diskette(3, 1, 16, 1, 0)); }, "", 48,
     256},
    {"cylinder and head maps are passed over",
     [] {
       Tracks t = diskette_360();
       for (Track &track : t)
         track.cylinder_map = track.head_map = true;
       return file_of(t);
     }},
    {"filled and deleted-data records are read",
     [] {
       Tracks t = diskette_360();
       slot(t, 10) = {2, 2, fill(0xAB)};
       slot(t, 11).type = 3;
       slot(t, 12) = {4, 4, fill(0xCD)};
       return file_of(t);
     },
     "",
     sectors_360,
     512,
     {{10, 0xAB}, {12, 0xCD}}},
    {"each record of a sector not read is unreadable",
     [] {
       Tracks t = diskette_360();
       slot(t, 20) = {3, 0, {}};
       slot(t, 21).type = 5;
       slot(t, 22) = {5, 6, fill(0x11)};
       slot(t, 23).type = 7;
       slot(t, 24) = {7, 8, fill(0x22)};
       return file_of(t);
     },
     "",
     sectors_360,
     512,
     {{20, -1}, {21, -1}, {22, -1}, {23, -1}, {24, -1}},
     {20, 21, 22, 23, 24}},
    {"a sector missing from its track, a track missing",
     [] {
       Tracks t = diskette_360();
       t[3].sectors.erase(t[3].sectors.begin() + 4);
       t.erase(t.begin() + 5);
       return file_of(t);
     },
     "",
     sectors_360,
     512,
     {{31, -1},
      {45, -1},
      {46, -1},
      {47, -1},
      {48, -1},
      {49, -1},
      {50, -1},
      {51, -1},
      {52, -1},
      {53, -1}},
     {31, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
    {"a last cylinder recorded without sectors",
     [] {
       Tracks t = diskette_360();
       t[78].sectors.clear();
       t[79].sectors.clear();
       return file_of(t);
     },
     "", sectors_360, 512, unreadable_from(702), slots_from(702)},
    {"a track of other sectors holds none of the diskette's",
     [] {
       Tracks t = diskette_360();
       // Cylinder 1 head 0 in sectors of 1024 bytes; a tenth sector on
       // cylinder 1 head 1.
       t[2].size_code = 3;
       for (Sector &s : t[2].sectors)
         s = {s.number, 2, fill(0x77)};
       t[3].sectors.push_back({10, 2, fill(0x99)});
       return file_of(t);
     },
     "",
     sectors_360,
     512,
     {{18, -1},
      {19, -1},
      {20, -1},
      {21, -1},
      {22, -1},
      {23, -1},
      {24, -1},
      {25, -1},
      {26, -1}},
     {18, 19, 20, 21, 22, 23, 24, 25, 26}},
    {"a sector read again once it was read counts",
     [] {
       Tracks t = diskette_360();
       Track again = t[0];
       slot(t, 2) = {3, 5, std::vector<u8>(512, 0xEE)};
       again.sectors[5] = {6, 0, {}};
       t.push_back(again);
       return file_of(t);
     }},
    // What is wrong with a file.
    {"no header",
     [] {
       std::vector<u8> b = file_of(diskette_360());
       b[0] = 'X';
       return b;
     },
     "no ImageDisk header"},
    {"no end to the comment",
     [] {
       std::string s = "IMD 1.18: a comment that never ends";
       return std::vector<u8>(s.begin(), s.end());
     },
     "the ImageDisk image has no end to its comment"},
    {"no track", [] { return file_of({}); },
     "the ImageDisk image holds no sectors"},
    {"only tracks without sectors",
     [] {
       return file_of({Track{5, 0, 0, 2, {}}, Track{5, 0, 1, 2, {}}});
     },
     "the ImageDisk image holds no sectors"},
    {"ends inside a track's header",
     [] {
       std::vector<u8> b = file_of(diskette_360());
       b.insert(b.end(), {5, 40, 0});
       return b;
     },
     "the ImageDisk image ends inside a track's header"},
    {"ends inside a sector",
     [] {
       std::vector<u8> b = file_of(imagedisk_file::diskette(2, 1, 4));
       return std::vector<u8>(b.begin(), b.end() - 10);
     },
     "the ImageDisk image ends inside cylinder 1 head 0"},
    {"ends inside the maps",
     [] {
       // Four sectors with a cylinder map, which ends after two entries.
       std::vector<u8> b = file_of({});
       b.insert(b.end(), {5, 0, 0x80, 4, 2, 1, 2, 3, 4, 0, 0});
       return b;
     },
     "the ImageDisk image ends inside cylinder 0 head 0"},
    {"a mode past 5",
     [] {
       Tracks t = imagedisk_file::diskette(2, 1, 4);
       t[1].mode = 6;
       return file_of(t);
     },
     "the ImageDisk image has a track of mode 6"},
    {"a head past 1",
     [] {
       Tracks t = imagedisk_file::diskette(2, 1, 4);
       t[1].head = 2;
       return file_of(t);
     },
     "the ImageDisk image has a track of head 2"},
    {"a size code past 6",
     [] {
       Tracks t = imagedisk_file::diskette(2, 1, 4);
       t[1].size_code = 7;
       return file_of(t);
     },
     "the ImageDisk image has a sector size code of 7 at cylinder 1 head 0"},
    {"a record type past 8",
     [] {
       Tracks t = imagedisk_file::diskette(2, 1, 4);
       t[1].sectors[2].type = 9;
       return file_of(t);
     },
     "the ImageDisk image has a sector record of type 9 at cylinder 1 head 0"},
    // One track of 255 sectors of 8 KB on the last cylinder and head
    // claims a diskette of 1 GB, in 530 bytes.
    {"a track that claims too much",
     [] {
       Track t{5, 255, 1, 6, {}};
       for (int n = 0; n < 255; ++n)
         t.sectors.push_back({static_cast<u8>(n), 2, fill(0)});
       return file_of({t});
     },
     "the ImageDisk image claims 1020 MB of sectors, more than 64 MB"},
};

TEST(ImageDisk, RowsOfTracks) {
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    std::vector<u8> file = r.file();
    sim::formats::SectorImage image;
    ASSERT_EQ(sim::formats::format_of(file),
              r.fault == "no ImageDisk header"
                  ? sim::formats::ImageFormat::raw
                  : sim::formats::ImageFormat::imagedisk);
    EXPECT_EQ(sim::formats::decode_image(sim::formats::ImageFormat::imagedisk,
                                         file, &image),
              r.fault);
    if (!r.fault.empty()) {
      EXPECT_TRUE(image.bytes.empty());
      continue;
    }
    std::vector<u8> want = imagedisk_file::raw_diskette(r.sectors, r.size);
    for (auto [sector, value] : r.changed)
      std::fill_n(want.begin() + static_cast<std::ptrdiff_t>(sector * r.size),
                  r.size, static_cast<u8>(value < 0 ? 0 : value));
    EXPECT_EQ(image.sector_size, r.size);
    ASSERT_EQ(image.bytes.size(), want.size());
    for (std::size_t s = 0; s < r.sectors; ++s)
      EXPECT_TRUE(std::equal(
          want.begin() + static_cast<std::ptrdiff_t>(s * r.size),
          want.begin() + static_cast<std::ptrdiff_t>((s + 1) * r.size),
          image.bytes.begin() + static_cast<std::ptrdiff_t>(s * r.size)))
          << "sector " << s;
    EXPECT_EQ(image.unreadable, r.unreadable);
  }
}

} // namespace
