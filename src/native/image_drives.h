// Diskette images as drives of the simulated PC: QUILDO_DRIVE_x may name an
// image file instead of a folder, and QUILDO_DISKS_x names the images that
// drive x holds in turn, one for each disk prompt (a folder of images, in
// name order, or image files separated by ':').
//
// At each disk prompt, once the key has been read, the drive of the prompt
// holds the image whose file name without extension, or whose volume label,
// equals the disk label (case-insensitive); otherwise the n-th image for the
// n-th prompt. Past the end of the set the drive keeps the image it holds,
// as a drive keeps the diskette nobody took out; so an image of
// QUILDO_DRIVE_x, a set of one, stays. Before the first prompt the drive
// holds the set's first image.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "native/drive_mapping.h"
#include "platform/sim/machine.h"

namespace sim {
struct FatImage;
}

namespace terminal {

struct DiskImage {
  std::filesystem::path file;
  std::shared_ptr<sim::FatImage> image;
};

// The images of each drive: one for QUILDO_DRIVE_x, the set of
// QUILDO_DISKS_x (which wins when both are set).
using ImageSets = std::map<char, std::vector<DiskImage>>;

// The image drives: the QUILDO_DRIVE_x of map that name a file, and the
// sets of QUILDO_DISKS_x, which join map.images. Each image is opened and
// checked; empty, or the one line for standard error that says why the run
// cannot start.
std::string images_of(const std::vector<std::string> &environment,
                      DriveMapping &map, ImageSets *sets);

// The files each drive's variables name, in order: image_files names the
// QUILDO_DRIVE_x that name a file rather than a folder. Empty, or why a
// QUILDO_DISKS_x cannot be used (a folder without files, a name that is
// neither, an empty name in the list).
std::string
image_files_of(const std::vector<std::string> &environment,
               const std::map<char, std::filesystem::path> &drive_files,
               std::map<char, std::vector<std::filesystem::path>> *files);

// Opens and checks every image; empty, or "FILE: what is wrong" for the
// first that is no valid image.
std::string
load_images(const std::map<char, std::vector<std::filesystem::path>> &files,
            ImageSets *sets);

// Which image of set answers the prompt-th prompt (from 1) for label, or
// set.size() when none does (the drive keeps what it holds).
std::size_t image_for_prompt(const std::vector<DiskImage> &set,
                             const std::string &label, std::size_t prompt);

// The last disk prompt in text: its disk label and the drive letter of its
// source prefix (0 when the prefix names no drive). columns: the width of
// the screen rows that text joins, where a prompt starts a row; 0 for text
// made of lines that end in LF. False when text holds no prompt.
bool last_prompt_in(const std::string &text, std::size_t columns,
                    std::string *label, char *drive);

// Puts each set's first image into its drive and changes images at every
// disk prompt, as the header says.
void mount_images(ImageSets sets, sim::Machine &m);

} // namespace terminal
