// The short names of a folder on a FAT volume, as the host's FAT driver
// keeps them on the volume.
#pragma once

#include <filesystem>

#include "platform/sim/drives/folder_index.h"

namespace sim {

// The short name of each entry of folder that has a long name, by its long
// name; false when folder lies on no FAT volume of the host's own driver.
// The driver gives the short names in the character set of the mount, as
// it gives the host names.
bool fat_short_names(const std::filesystem::path &folder, ShortNames *names);

} // namespace sim
