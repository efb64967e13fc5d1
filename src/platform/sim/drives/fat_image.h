// A diskette image as a read-only DOS disk: a raw FAT12 or FAT16 volume
// without a partition table (every floppy format from 160 KB to 2.88 MB,
// the DOS 1 formats that carry no BPB, FAT16 superfloppies), held in a
// memory block or read from a medium (medium.h): an image file or a block
// device. What comes before the data area (boot sector, FATs, root
// directory) is read once, the FAT decoded once and each subdirectory read
// once; a file's bytes are read from the medium when it is read, one read
// for each run of clusters that lie one after the other.
//
// Damage inside a valid image stays with the file it touches: a chain that
// loops, leaves the disk or runs into a free, reserved or bad cluster, a
// start cluster outside the disk, or a size beyond the chain makes that
// file (or directory) answer dos_error_read_fault. So does a sector the medium
// cannot read, or what lies past the end of an image file that shrank; a
// drive without a diskette answers dos_error_not_ready. Nothing is read
// outside the image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sim/drives/medium.h"

namespace sim {

// The layout of a volume, in sectors from its start.
struct FatGeometry {
  u32 sector_size = 0;
  u32 cluster_sectors = 0;
  u32 reserved_sectors = 0;
  u32 fat_count = 0;
  u32 fat_sectors = 0;
  u32 root_entries = 0;
  u32 total_sectors = 0;
  u32 track_sectors = 0; // sectors a track, 0 when the volume says none
  u8 media = 0;
  bool from_boot_sector = true; // false: a DOS 1 format known by its size
  // Derived.
  u32 root_sector = 0, data_sector = 0;
  u32 cluster_count = 0; // clusters 2 .. cluster_count + 1 exist
  bool fat16 = false;

  u32 cluster_size() const { return cluster_sectors * sector_size; }
  u32 last_cluster() const { return cluster_count + 1; }
  // The bytes of one FAT that its clusters need: what the image keeps of
  // it (at most 128 KB for FAT16, 6 KB for FAT12).
  u32 fat_bytes() const {
    u32 entries = cluster_count + 2;
    return fat16 ? entries * 2 : (entries * 3 + 1) / 2;
  }
};

// The geometry of the volume of an image of image_size bytes that start
// with start (at least its first 515 bytes, or all of a smaller image), or
// why they are not one: empty when they are. A device may be larger than
// the volume it holds (device_size), an image file not.
std::string fat_geometry_of(std::span<const u8> start, std::uint64_t image_size,
                            FatGeometry *g, bool device_size = false);

// A directory entry as DOS lists it.
struct FatEntry {
  std::string name; // "NAME.EXT", or "NAME" without an extension
  u8 attributes = 0;
  u16 time = 0, date = 0;
  u32 start_cluster = 0;
  u32 size = 0;
  bool directory() const { return (attributes & 0x10) != 0; }
};

struct FatDirectory {
  u16 error = 0; // dos_error_read_fault when the directory's chain is damaged
  std::vector<FatEntry> entries;
};

struct FatImage {
  std::shared_ptr<const void> owner; // keeps bytes valid
  // Loaded from bytes: the whole image. Read from a medium: nothing; what
  // the image keeps is its first FAT's entries and its root directory, and
  // the rest is read from the medium when it is wanted.
  std::span<const u8> bytes;
  std::shared_ptr<Medium> medium;
  FatGeometry geometry;
  std::vector<u16> fat; // entry n for cluster n, 0 .. last_cluster
  std::string label;    // the root's volume label, trailing blanks dropped
  FatDirectory root;    // read at load
  // Subdirectories by start cluster, each read at its first use.
  std::map<u32, FatDirectory> directories;
};

// Loads the image in bytes (kept alive by owner); the fault as
// fat_geometry_of says it, or empty.
std::string load_fat_image(std::shared_ptr<const void> owner,
                           std::span<const u8> bytes, FatImage *image);
// Loads the volume on medium, opened; the fault, or empty.
std::string read_fat_medium(std::shared_ptr<Medium> medium, FatImage *image);
// Opens the image file or device at path, read-only, and loads it; the
// fault, or empty.
std::string open_fat_image(const std::filesystem::path &path, FatImage *image);
// What a medium's fault says, as the reason a volume cannot be loaded.
std::string medium_fault_text(const Medium &medium);

// The clusters of the chain that starts at start, in order, or false when
// the chain is damaged.
bool fat_chain_of(const FatImage &image, u32 start, std::vector<u32> *chain);

// The directory that components name ({} for the root), read once.
const FatDirectory *
find_fat_directory(FatImage &image, const std::vector<std::string> &components,
                   u16 *error);
// The entry that components name (a file or a directory; not the root).
u16 find_fat_entry(FatImage &image, const std::vector<std::string> &components,
                   FatEntry *entry);
// The clusters that hold a file's bytes: 0, or dos_error_read_fault when its
// chain is damaged or shorter than its size.
u16 fat_file_chain(const FatImage &image, const FatEntry &entry,
                   std::vector<u32> *chain);
// n bytes of a file from byte at, through its chain: 0, dos_error_read_fault,
// or dos_error_not_ready.
u16 read_fat_range(const FatImage &image, const std::vector<u32> &chain,
                   std::uint64_t at, u8 *into, std::size_t n);
// A file's bytes, size of them, from its chain: 0, dos_error_read_fault, or
// dos_error_not_ready.
u16 read_fat_file(const FatImage &image, const FatEntry &entry,
                  std::vector<u8> *bytes);

} // namespace sim
