// The medium in a drive as Linux hands it over: an image file, or a block
// device (a diskette drive, a USB floppy, a loop device) whose medium can
// change at any time, or hold no diskette at all.
//
// It is read as a diskette drive reads best: whole tracks, the last one
// kept, so that a file of a few sectors costs no read of its own once its
// track was read. A read the device refuses with EIO is tried again three
// times, as DOS retries, and then the sector that fails is found and
// named. Whether the medium is still the one that was read is asked before
// its bytes are trusted: the path must name the same file or device, and
// an image file must have the same size, time and first sectors, a device
// the same disk sequence number (which the kernel raises at each change it
// sees) or, on a kernel without one, the same first sectors.
//
// An image file of an archive format (ImageDisk, TeleDisk, CopyQM, a
// compressed container; told by its content, never by its name) is
// decoded at open into the raw image it stands for, in a file without a
// name, and read from there. A read that touches a sector the image records
// as unreadable fails as a sector the drive cannot read does, with the
// detail "the image records a data error"; whether such a medium is still
// the one read is told by the archive file's own inode, size and time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/types.h"
#include "platform/sim/rules/dos_errors.h"

namespace sim {

// DOS errors a medium answers with.

// Why a read of the medium, or a write to it, failed, for a host to tell
// its user.
struct MediumFault {
  enum class Kind : u8 {
    none,
    no_diskette,       // nothing in the drive, or the device cannot be opened
    unreadable_sector, // EIO four times
    changed,           // another medium came while a file was read
    not_a_volume,      // what is in the drive is no FAT12 or FAT16 volume
    damaged,           // the volume's own tables are damaged for that file
    // A write that the medium would not take.
    read_only_file,       // the file there is read-only
    directory_in_the_way, // a directory has the file's name
    no_room,              // the medium is full (detail: the host's words)
    write_refused,        // the host refused it (detail: the host's words)
  };
  Kind kind = Kind::none;
  std::uint64_t sector = 0; // unreadable_sector: from the medium's start
  std::string detail;       // not_a_volume: what is wrong with it
};

class Medium {
public:
  explicit Medium(std::filesystem::path path) : path_(std::move(path)) {}
  ~Medium();
  Medium(const Medium &) = delete;
  Medium &operator=(const Medium &) = delete;

  // Opens what the path names now, forgetting what was read before: 0,
  // dos_error_not_ready with fault() saying why, or dos_error_read_fault
  // for an archive image that cannot be decoded (not_a_volume, and why) or
  // a first sector that cannot be read.
  u16 open();
  bool is_device() const { return S_ISBLK(status_.st_mode); }
  std::uint64_t size() const { return size_; }
  const std::filesystem::path &path() const { return path_; }

  // Tracks of track_sectors sectors of sector_size bytes; until this is
  // said, reads go by 512-byte sectors.
  void set_tracks(u32 sector_size, u32 track_sectors);

  // n bytes from byte at: 0, dos_error_not_ready, or dos_error_read_fault (a
  // sector that cannot be read, or bytes past the medium's end).
  u16 read(std::uint64_t at, u8 *into, std::size_t n);

  // Whether the medium is still the one open() found; false also when the
  // path names nothing now.
  bool unchanged();
  // Whether the bytes read are an archive image's, decoded at open.
  bool decoded() const { return decoded_; }

  // What the last failed call found; none after a call that succeeded, or
  // once forgotten.
  const MediumFault &fault() const { return fault_; }
  void forget_fault() { fault_ = {}; }

  // For tests: asked before each read from the host with its place and
  // size; an errno to fail that read with, or 0 to read.
  std::function<int(std::uint64_t at, std::size_t n)> fault_hook;

private:
  u16 open_decoded();
  bool recorded_unreadable(std::uint64_t at, std::size_t n) const;
  int read_host(std::uint64_t at, u8 *into, std::size_t n);
  u16 read_sectors_alone(std::uint64_t at, u8 *into, std::size_t n);
  int read_retried(std::uint64_t at, u8 *into, std::size_t n);
  u16 fail(MediumFault::Kind kind, std::uint64_t sector = 0);
  bool first_sectors_match();
  void close();

  std::filesystem::path path_;
  int fd_ = -1;
  struct stat status_ {}; // of the path's file, an archive image's too
  bool decoded_ = false;
  // An archive image's sectors it records as unreadable, of its own size.
  std::vector<std::uint64_t> unreadable_;
  u32 unreadable_size_ = 512;
  std::uint64_t size_ = 0;
  std::uint64_t disk_sequence_ = 0; // 0: the kernel gives none
  std::vector<u8> first_sectors_;
  u32 sector_size_ = 512, track_bytes_ = 512;
  std::vector<u8> track_, span_; // the last track read, and a read's bytes
  std::uint64_t track_at_ = 0;
  MediumFault fault_;
};

} // namespace sim
