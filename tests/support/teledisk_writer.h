// TeleDisk images written from a description, for tests that need what
// dsktrans does not write: sectors out of order, flags, each of the three
// encodings of sector data, tracks left out. libdsk reads them back as
// their check.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/types.h"

namespace test {

struct TdSector {
  u8 cylinder = 0, head = 0, number = 1, size_code = 2, flags = 0;
  std::vector<u8> data; // none when flags has 10h or 20h
  u8 encoding = 0;      // 0 as it is, 1 2-byte runs, 2 runs and literals
  // For damaged records: the data record as it is written (its encoding
  // byte first) instead of data's, and a stored check other than data's.
  std::optional<std::vector<u8>> stored;
  int check = -1;
};

// A sound sector record.
inline TdSector td_sector(u8 cylinder, u8 head, u8 number, u8 size_code,
                          u8 flags, std::vector<u8> data, u8 encoding = 0) {
  TdSector s;
  s.cylinder = cylinder;
  s.head = head;
  s.number = number;
  s.size_code = size_code;
  s.flags = flags;
  s.data = std::move(data);
  s.encoding = encoding;
  return s;
}

struct TdTrack {
  u8 cylinder = 0, head = 0;
  std::vector<TdSector> sectors;
};

struct TdImage {
  std::vector<TdTrack> tracks;
  std::string comment; // none when empty
  u8 sides = 2;
};

// The plain ("TD") file.
std::vector<u8> teledisk_file(const TdImage &image);

// A raw image of 512-byte sectors as tracks, cylinder by cylinder, head by
// head; each track's sectors (numbered from 1) stored in the order that
// steps by interleave. A sector of one repeated word is a pattern record,
// the others are stored as they are and as runs by turns.
TdImage teledisk_of_raw(std::span<const u8> raw, unsigned per_track,
                        unsigned heads, unsigned interleave = 1);

} // namespace test
