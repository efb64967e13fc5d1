// Which host folder each DOS drive stands for, from the QUILDO_DRIVE_x
// variables, and C:'s current directory from the shell's.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace native {

struct DriveMapping {
  std::map<char, std::filesystem::path> drives; // 'C' -> its host folder
  // Drives whose variable names a file: a diskette image (image_drives.h).
  std::map<char, std::filesystem::path> images;
  // Drives whose variable names no folder: the letter, the variable's value.
  std::map<char, std::string> unusable;
  // C:'s current directory as DOS keeps it: no drive, no leading "\", for
  // example "SETS\OLD"; empty for the root.
  std::string c_directory;
  std::vector<std::string> warnings; // for standard error, one a line
};

// C: is cwd unless QUILDO_DRIVE_C names another folder; any other drive X
// is the folder that QUILDO_DRIVE_X (or QUILDO_DRIVE_x) names. With
// QUILDO_DRIVE_C set and cwd inside its folder, C: starts in that
// subfolder when each name on the way is a valid 8.3 name, else in the
// root with a warning.
DriveMapping map_drives(const std::vector<std::string> &environment,
                        const std::filesystem::path &cwd);

// Why the command line's source or destination drive (the first two
// characters of each of its first two words, when a letter and a colon)
// cannot be used, naming the drive and the variable to set; empty when
// both can.
std::string drive_problem(const std::string &tail, const DriveMapping &map);

// What is wrong with a path that names no folder, image file or device:
// "no such image file" for a name an image has, "no such folder" for
// another, "there is no folder /x" when the folder it would be in is
// missing.
std::string nothing_at(const std::filesystem::path &p);

// The drives QUILDO never writes: a PC's diskette drives A: and B:, and the
// drive the command line names as the source. Drives that hold a diskette
// image or device cannot be written anyway.
std::vector<char> diskette_drives(const std::string &tail);

// Why the command line's destination is on a drive that QUILDO never
// writes, naming it and what to do instead; empty when it is a folder
// drive that may be written.
std::string destination_problem(const std::string &tail,
                                const DriveMapping &map);

} // namespace native
