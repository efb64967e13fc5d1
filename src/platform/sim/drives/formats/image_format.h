// The image formats a diskette may come in, told by the file's content
// alone, and the one call that reads any of them into a sector image.
#pragma once

#include "platform/sim/drives/formats/sector_image.h"

namespace sim::formats {

enum class ImageFormat : u8 {
  raw,       // the sectors themselves: what the FAT reader reads directly
  imagedisk, // "IMD " and its comment, then track records
  teledisk,  // "TD" (plain) or "td" (advanced compression)
  copyqm,    // "CQ" 14h
  container, // zip, gzip, xz or 7z around a member image
};

// The format that the file's first bytes (at least 8 when the file has
// them) say.
ImageFormat format_of(std::span<const u8> head);

// The format's name as a line names it: "ImageDisk", "TeleDisk",
// "CopyQM", "compressed", "raw".
const char *format_name(ImageFormat format);

// Reads file, of a format other than raw and container, into *image: "" or
// what is wrong with it, in a few words.
std::string decode_image(ImageFormat format, std::span<const u8> file,
                         SectorImage *image);

// Each format's reader, as decode_image calls it.
std::string decode_imagedisk(std::span<const u8> file, SectorImage *image);
std::string decode_teledisk(std::span<const u8> file, SectorImage *image);
std::string decode_copyqm(std::span<const u8> file, SectorImage *image);

} // namespace sim::formats
