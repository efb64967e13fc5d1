// An image file of an archive format (ImageDisk, TeleDisk, CopyQM, a
// compressed container) read at open into the raw image it stands for,
// held in a file without a name that goes with its descriptor: the medium
// reads that as it reads a raw image file, and asks which sectors the image
// recorded as unreadable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/types.h"
#include "platform/sim/drives/formats/image_format.h"

namespace sim {

struct DecodedImage {
  int fd = -1;            // the raw image, read-only from offset 0
  std::uint64_t size = 0; // its bytes
  u32 sector_size = 512;
  std::vector<std::uint64_t> unreadable; // sorted sector numbers
};

// The format that the first bytes of the file open at fd say.
formats::ImageFormat format_of_file(int fd);

// The image file open at fd, of file_size bytes and of a format other than
// raw, decoded into *out: "" or what is wrong with it. A file beyond
// formats::most_image_bytes is refused before it is read.
std::string decode_image_file(int fd, std::uint64_t file_size,
                              formats::ImageFormat format, DecodedImage *out);

// The same, answered from an image decoded before when the file's status
// (device, inode, size and times) is still the one it had then: a set's
// diskettes are read at the start, at their prompt and after its key, and
// a file read again is the same file. The images kept hold at most
// most_kept_bytes together, the last read first; each answer has a
// descriptor of its own.
inline constexpr std::uint64_t most_kept_bytes = std::uint64_t{32} << 20;
std::string decode_image_file_once(int fd, const struct stat &status,
                                   formats::ImageFormat format,
                                   DecodedImage *out);

// A new file without a name, open for reading and writing: in memory
// (memfd) when the kernel gives one, else in $TMPDIR or /tmp; -1 with errno
// when neither can be made.
int memory_file();
// The same in $TMPDIR or /tmp alone (O_TMPFILE), for what may be too large
// to be held in memory.
int temporary_file();

} // namespace sim
