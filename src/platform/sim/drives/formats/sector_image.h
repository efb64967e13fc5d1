// What a reader of an archive image format makes of its file: the sectors
// a raw image of the same diskette would hold, and which of them the image
// says could not be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/types.h"

namespace sim::formats {

// The diskette's sectors in the order a raw image holds them (cylinder by
// cylinder, head by head, then by sector number from the track's lowest),
// sector_size bytes each, and the sectors (numbered in that order) that
// the image records as unreadable or does not hold at all; their bytes
// are zero.
struct SectorImage {
  u32 sector_size = 512;
  std::vector<u8> bytes;
  std::vector<std::uint64_t> unreadable; // sorted, no repeats
};

// No image a reader makes, and none of its working memory, passes this.
inline constexpr std::size_t most_image_bytes = std::size_t{64} << 20;

} // namespace sim::formats
