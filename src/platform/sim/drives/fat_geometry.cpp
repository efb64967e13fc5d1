// The layout of a FAT volume: from the BIOS parameter block of its boot
// sector, or for the DOS 1 diskettes that have none, from the image's size
// and the media byte that opens the first FAT.
#include <string>

#include "platform/sim/drives/fat_image.h"

namespace sim {

namespace {

using u64 = std::uint64_t;

u32 le16(std::span<const u8> b, std::size_t at) {
  return static_cast<u32>(b[at] | b[at + 1] << 8);
}

u32 le32(std::span<const u8> b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

bool power_of_two(u32 n) { return n != 0 && (n & (n - 1)) == 0; }

std::string hex_byte(u8 b) {
  const char *digits = "0123456789ABCDEF";
  return std::string{digits[b >> 4], digits[b & 15]} + "h";
}

// The diskettes of DOS 1, single and double sided, 8 and 9 sectors a track.
struct Dos1Format {
  std::size_t size;
  u8 media;
  u32 cluster_sectors, root_entries, fat_sectors;
};
constexpr Dos1Format dos1_formats[] = {
    {163840, 0xFE, 1, 64, 1},
    {184320, 0xFC, 1, 64, 2},
    {327680, 0xFF, 2, 112, 1},
    {368640, 0xFD, 2, 112, 2},
};

bool dos1_geometry(std::span<const u8> b, u64 image_size, FatGeometry *g) {
  for (const Dos1Format &f : dos1_formats) {
    if (image_size != f.size || b.size() < 515 || b[512] != f.media ||
        b[513] != 0xFF || b[514] != 0xFF)
      continue;
    *g = {512,
          f.cluster_sectors,
          1,
          2,
          f.fat_sectors,
          f.root_entries,
          static_cast<u32>(f.size / 512),
          8,
          f.media,
          false};
    return true;
  }
  return false;
}

// The fields of the boot sector's parameter block, each checked on its own.
std::string bpb_geometry(std::span<const u8> b, FatGeometry *g) {
  if (b[0] != 0xEB && b[0] != 0xE9)
    return "not a FAT image (no boot sector, and not a DOS 1 diskette)";
  g->sector_size = le16(b, 0x0B);
  g->cluster_sectors = b[0x0D];
  g->reserved_sectors = le16(b, 0x0E);
  g->fat_count = b[0x10];
  g->root_entries = le16(b, 0x11);
  g->total_sectors = le16(b, 0x13) ? le16(b, 0x13) : le32(b, 0x20);
  g->media = b[0x15];
  g->fat_sectors = le16(b, 0x16);
  g->track_sectors = le16(b, 0x18);
  g->from_boot_sector = true;
  if (!power_of_two(g->sector_size) || g->sector_size < 128 ||
      g->sector_size > 4096)
    return "sector size " + std::to_string(g->sector_size) +
           " is not a power of two from 128 to 4096";
  if (g->cluster_sectors == 0)
    return "cluster size is zero";
  if (!power_of_two(g->cluster_sectors))
    return "cluster size of " + std::to_string(g->cluster_sectors) +
           " sectors is not a power of two";
  if (g->reserved_sectors == 0)
    return "no reserved sectors";
  if (g->fat_count != 1 && g->fat_count != 2)
    return "FAT count " + std::to_string(g->fat_count) + " is not 1 or 2";
  if (g->fat_sectors == 0)
    return "FAT size is zero";
  if (g->root_entries == 0)
    return "no root directory entries";
  if (g->total_sectors == 0)
    return "total sectors is zero";
  if (g->media != 0xF0 && g->media < 0xF8)
    return "media byte " + hex_byte(g->media) + " is not a FAT media byte";
  return "";
}

// The derived fields, and what the image's size and the FAT's size must
// hold for them.
std::string layout_fault(u64 image_size, bool device_size, FatGeometry *g) {
  g->root_sector = g->reserved_sectors + g->fat_count * g->fat_sectors;
  u32 root_sectors =
      (g->root_entries * 32 + g->sector_size - 1) / g->sector_size;
  g->data_sector = g->root_sector + root_sectors;
  if (g->data_sector >= g->total_sectors)
    return "the FATs and the root directory leave no room for data";
  g->cluster_count = (g->total_sectors - g->data_sector) / g->cluster_sectors;
  if (g->cluster_count == 0)
    return "the FATs and the root directory leave no room for data";
  if (g->cluster_count >= 65525)
    return std::to_string(g->cluster_count) +
           " clusters: a FAT32 volume, not FAT12 or FAT16";
  g->fat16 = g->cluster_count >= 4085;
  u64 fat_bytes = g->fat_bytes();
  if (fat_bytes > u64{g->fat_sectors} * g->sector_size)
    return "a FAT of " + std::to_string(g->fat_sectors) +
           " sectors cannot hold " + std::to_string(g->cluster_count) +
           " clusters";
  // A FAT may be larger than its clusters need, as format tools leave it,
  // but not larger than a FAT of its kind can be.
  u64 largest = g->fat16 ? (65524 + 2) * 2 : ((4084 + 2) * 3 + 1) / 2;
  if (u64{g->fat_sectors} * g->sector_size > largest + g->sector_size - 1)
    return "a FAT of " + std::to_string(g->fat_sectors) +
           " sectors is larger than a " + (g->fat16 ? "FAT16" : "FAT12") +
           " FAT can be";
  u64 size = u64{g->total_sectors} * g->sector_size;
  if (size > u64{1} << 31)
    return "a volume of " + std::to_string(size) +
           " bytes, larger than the 2 GB of FAT16";
  if (image_size < size)
    return "truncated: " + std::to_string(image_size) +
           " bytes, the boot sector gives " + std::to_string(size);
  if (image_size > size && !device_size)
    return "the size, " + std::to_string(image_size) +
           " bytes, does not match the boot sector's " + std::to_string(size);
  return "";
}

} // namespace

std::string fat_geometry_of(std::span<const u8> start, u64 image_size,
                            FatGeometry *g, bool device_size) {
  *g = {};
  if (start.size() < 512)
    return "truncated: " + std::to_string(image_size) +
           " bytes, less than a boot sector";
  std::string fault = bpb_geometry(start, g);
  if (fault.empty())
    fault = layout_fault(image_size, device_size, g);
  if (!fault.empty() && dos1_geometry(start, image_size, g))
    fault = layout_fault(image_size, device_size, g);
  return fault;
}

} // namespace sim
