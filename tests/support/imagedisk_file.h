// ImageDisk files written from a description of their tracks, for the
// tests and the fuzz target of the reader: every field the format has,
// including what a careful imager writes only for odd diskettes (the
// cylinder and head maps, the records of sectors it could not read), and
// what no imager writes (counts and codes out of range). Built after the
// format's public description, not after our reader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/types.h"

namespace imagedisk_file {

// A sector's data record: its type (0 unavailable, 1 normal, 2 filled, 3
// and 4 the same with a deleted-data mark, 5 to 8 the four read with a
// data error) and what follows it: the sector's bytes for the odd types,
// the one byte that fills it for the even ones, nothing for type 0.
struct Sector {
  u8 number = 1;
  u8 type = 1;
  std::vector<u8> bytes;
};

struct Track {
  u8 mode = 5, cylinder = 0, head = 0, size_code = 2;
  std::vector<Sector> sectors;
  // The maps, when given, carry these values in every entry.
  bool cylinder_map = false, head_map = false;
  u8 map_value = 0x5A;
};

inline u8 type_fills(u8 type) { return type != 0 && type % 2 == 0; }

inline std::vector<u8> bytes_of(const std::vector<Track> &tracks,
                                const std::string &comment = "a test\r\n") {
  std::string header = "IMD 1.18: 30/12/2026 12:00:00\r\n" + comment;
  std::vector<u8> b(header.begin(), header.end());
  b.push_back(0x1A);
  for (const Track &t : tracks) {
    u8 flags =
        static_cast<u8>((t.cylinder_map ? 0x80 : 0) | (t.head_map ? 0x40 : 0));
    b.insert(b.end(), {t.mode, t.cylinder, static_cast<u8>(t.head | flags),
                       static_cast<u8>(t.sectors.size()), t.size_code});
    for (const Sector &s : t.sectors)
      b.push_back(s.number);
    for (bool map : {t.cylinder_map, t.head_map})
      if (map)
        b.insert(b.end(), t.sectors.size(), t.map_value);
    for (const Sector &s : t.sectors) {
      b.push_back(s.type);
      b.insert(b.end(), s.bytes.begin(), s.bytes.end());
    }
  }
  return b;
}

// A byte of the diskette that hardly repeats, by sector (numbered as a raw
// image numbers them) and place: a sector put in the wrong place shows.
inline u8 byte_of(std::size_t sector, std::size_t at) {
  return static_cast<u8>(((sector + 1) * 2654435761u + at * 40503u) >> 13);
}

// The sector of a raw image numbered so, as a normal record holds it.
inline std::vector<u8> sector_bytes(std::size_t sector, std::size_t size) {
  std::vector<u8> b(size);
  for (std::size_t i = 0; i < size; ++i)
    b[i] = byte_of(sector, i);
  return b;
}

// A diskette of cylinders x heads tracks of track_sectors sectors of
// 128 << size_code bytes numbered from first, each track's sectors in
// order, tracks cylinder by cylinder and head by head, every sector a
// normal record of sector_bytes.
inline std::vector<Track> diskette(u8 cylinders, u8 heads, u8 track_sectors,
                                   u8 size_code = 2, u8 first = 1) {
  std::vector<Track> tracks;
  std::size_t size = std::size_t{128} << size_code;
  for (u8 c = 0; c < cylinders; ++c)
    for (u8 h = 0; h < heads; ++h) {
      Track t{5, c, h, size_code, {}};
      for (u8 s = 0; s < track_sectors; ++s) {
        std::size_t sector = (std::size_t{c} * heads + h) * track_sectors + s;
        t.sectors.push_back(
            {static_cast<u8>(first + s), 1, sector_bytes(sector, size)});
      }
      tracks.push_back(t);
    }
  return tracks;
}

// The raw image the same diskette is, from the same rule in the order a
// raw image keeps: sector after sector.
inline std::vector<u8> raw_diskette(std::size_t sectors, std::size_t size) {
  std::vector<u8> b;
  for (std::size_t s = 0; s < sectors; ++s) {
    std::vector<u8> one = sector_bytes(s, size);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

} // namespace imagedisk_file
