#include "platform/sim/drives/formats/image_format.h"

#include <algorithm>

namespace sim::formats {

namespace {

bool starts_with(std::span<const u8> head, std::span<const u8> signature) {
  return head.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), head.begin());
}

} // namespace

ImageFormat format_of(std::span<const u8> head) {
  static constexpr u8 imagedisk[] = {'I', 'M', 'D', ' '};
  static constexpr u8 teledisk[] = {'T', 'D', 0};
  static constexpr u8 teledisk_packed[] = {'t', 'd', 0};
  static constexpr u8 copyqm[] = {'C', 'Q', 0x14};
  static constexpr u8 zip[] = {'P', 'K', 3, 4};
  static constexpr u8 gzip[] = {0x1F, 0x8B};
  static constexpr u8 xz[] = {0xFD, '7', 'z', 'X', 'Z', 0};
  static constexpr u8 seven_zip[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
  if (starts_with(head, imagedisk))
    return ImageFormat::imagedisk;
  if (starts_with(head, teledisk) || starts_with(head, teledisk_packed))
    return ImageFormat::teledisk;
  if (starts_with(head, copyqm))
    return ImageFormat::copyqm;
  for (std::span<const u8> container :
       {std::span<const u8>(zip), std::span<const u8>(gzip),
        std::span<const u8>(xz), std::span<const u8>(seven_zip)})
    if (starts_with(head, container))
      return ImageFormat::container;
  return ImageFormat::raw;
}

const char *format_name(ImageFormat format) {
  switch (format) {
  case ImageFormat::imagedisk:
    return "ImageDisk";
  case ImageFormat::teledisk:
    return "TeleDisk";
  case ImageFormat::copyqm:
    return "CopyQM";
  case ImageFormat::container:
    return "compressed";
  case ImageFormat::raw:
    break;
  }
  return "raw";
}

std::string decode_image(ImageFormat format, std::span<const u8> file,
                         SectorImage *image) {
  *image = {};
  switch (format) {
  case ImageFormat::imagedisk:
    return decode_imagedisk(file, image);
  case ImageFormat::teledisk:
    return decode_teledisk(file, image);
  case ImageFormat::copyqm:
    return decode_copyqm(file, image);
  case ImageFormat::raw:
  case ImageFormat::container:
    break;
  }
  return "no format of sectors to read";
}

} // namespace sim::formats
