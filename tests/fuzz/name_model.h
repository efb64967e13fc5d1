// The name rules written out plainly, as the fuzz targets' oracle: the full
// path built for a file name, and the entry name of an entry line.
#pragma once

#include <optional>
#include <string>

namespace fuzz {

// The full path of name, or nothing when a rule refuses it. cwd is the
// current directory of the drive the name lands on (without drive and
// leading "\"), nothing for a drive that does not exist.
std::optional<std::string>
model_full_path_of(const std::string &name, char current_drive,
                   std::optional<std::string> (*cwd)(char drive));

// The entry name of an entry line, or nothing when the line has 13 or more
// characters and no blank among its first 12.
std::optional<std::string> model_entry_name_of(const std::string &line);

} // namespace fuzz
