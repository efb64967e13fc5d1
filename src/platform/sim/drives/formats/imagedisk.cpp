#include "platform/sim/drives/formats/image_format.h"

namespace sim::formats {

std::string decode_imagedisk(std::span<const u8>, SectorImage *) {
  return "not read yet";
}

} // namespace sim::formats
