// A diskette image packed in a compressed container (zip, and .IMZ, which
// is a zipped .IMA; gzip; xz; 7z), read through libarchive: the first
// member that is itself a diskette image is taken out whole, into a file
// the caller opens.
//
// Medium::open calls it for a regular file whose format_of is container:
//
//   int out = ::open(tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
//   ContainerMember member;
//   std::string fault = extract_container_member(fd_, out, &member);
//
// "" leaves member.size bytes at out from its offset 0: the sectors
// themselves when member.format is raw, read from out as from an image
// file; an ImageDisk, TeleDisk or CopyQM file (at most most_image_bytes)
// otherwise, for decode_image. Any other answer is a short phrase of what
// is wrong ("DISK1.IMA holds more than the 1474560 bytes its boot sector
// claims") for the line that refuses the file; what out holds then is of
// no use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sim/drives/formats/image_format.h"

namespace sim::formats {

// No member is taken out past this, whatever its boot sector claims: a
// FAT16 volume is no larger.
inline constexpr std::uint64_t most_member_bytes = std::uint64_t{2} << 30;

struct ContainerMember {
  std::string name;                      // its path inside the container
  ImageFormat format = ImageFormat::raw; // raw, imagedisk, teledisk, copyqm
  std::uint64_t size = 0;                // the bytes written to out_fd
};

// Reads the container open at container_fd (by pread from its offset 0, so
// its file offset does not matter) and writes its first member that is a
// diskette image to out_fd, an empty file, from offset 0. A raw member is
// one that opens with a FAT boot sector's parameter block or with a DOS 1
// diskette's first FAT; it is refused past the volume these claim, and a
// volume claimed past most_member_bytes is refused before a byte is
// written. An ImageDisk, TeleDisk or CopyQM member is refused past
// most_image_bytes. Members of any other content are passed over. The
// memory it holds is libarchive's and one buffer, whatever the member.
std::string extract_container_member(int container_fd, int out_fd,
                                     ContainerMember *member);

} // namespace sim::formats
