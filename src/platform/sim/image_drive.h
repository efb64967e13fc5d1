// A drive kept in a diskette image (fat_image.h): the files DOS would show
// on that diskette, read-only. Every write the machine asks of it answers
// 19, as a write-protected disk does; the image file is never opened for
// writing. Damage inside the image answers 30, a read fault, for the file
// (or the directory) it touches only.
#pragma once

#include <memory>

#include "platform/sim/drive.h"
#include "platform/sim/fat_image.h"

namespace sim {

class ImageDrive : public DriveFiles {
public:
  explicit ImageDrive(std::shared_ptr<FatImage> image)
      : image_(std::move(image)) {}

  u16 look_up(const DosNames &names, DriveEntry *entry) override;
  u16 list(const DosNames &dir, std::vector<DriveEntry> *entries) override;
  u16 read(const DosNames &file, std::vector<u8> *bytes) override;

private:
  std::shared_ptr<FatImage> image_;
};

} // namespace sim
