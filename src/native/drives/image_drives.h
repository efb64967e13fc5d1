// Diskettes as drives of the simulated PC: QUILDO_DRIVE_x may name an image
// file or a block device (a diskette drive, a USB floppy, a loop device)
// instead of a folder, and QUILDO_DISKS_x names the images that drive x
// holds in turn, one for each disk prompt (a folder of images, in name
// order, or image files separated by ':').
//
// Every drive is read afresh after the key that answers a disk prompt, so
// that the diskette the user put in is the one read. With a set, the drive
// holds, from that key on, the image whose file name without extension
// equals the disk label (case-insensitive); else the one whose volume label
// does; else the next of the images that no disk label of the catalogue
// names so, in the set's order. With none of those left the drive keeps the
// image it holds, as a drive keeps the diskette nobody took out; so an image of
// QUILDO_DRIVE_x, a set of one, stays. Before the first prompt the drive
// holds the set's first image.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "native/drives/drive_mapping.h"
#include "platform/sim/machine.h"

namespace native {

struct DiskImage {
  std::filesystem::path file;
  std::string label; // the volume label read at the start
};

// The images of each drive: one for QUILDO_DRIVE_x, the set of
// QUILDO_DISKS_x (which wins when both are set).
using ImageSets = std::map<char, std::vector<DiskImage>>;

// The image drives: the QUILDO_DRIVE_x of map that name a file or a
// device, and the sets of QUILDO_DISKS_x, which join map.images. Each image
// file is opened and checked; a device may hold no diskette yet. Empty, or
// the one line for standard error that says why the run cannot start; a
// file of a folder of images that is none is passed over, with a line in
// notes.
std::string images_of(const std::vector<std::string> &environment,
                      DriveMapping &map, ImageSets *sets,
                      std::vector<std::string> *notes);

// The files each drive's variables name, in order: image_files names the
// QUILDO_DRIVE_x that name a file or a device rather than a folder. Empty,
// or why a QUILDO_DISKS_x cannot be used (a folder without image files, a
// name that is neither, an empty name in the list); a folder's files that
// are no images are left out, each with a line in notes.
std::string
image_files_of(const std::vector<std::string> &environment,
               const std::map<char, std::filesystem::path> &drive_files,
               std::map<char, std::vector<std::filesystem::path>> *files,
               std::vector<std::string> *notes);

// Checks every image file and reads its label; a device is only opened,
// and may hold nothing. Empty, or "FILE: what is wrong" for the first that
// is no valid image or no device that can be opened.
std::string
load_images(const std::map<char, std::vector<std::filesystem::path>> &files,
            ImageSets *sets);

// Which image of a set the prompts of a run get.
struct ImageChoice {
  std::vector<DiskImage> set;
  std::vector<bool> named;      // by a disk label of the catalogue
  std::size_t next_unnamed = 0; // the next of those not named to give
  std::size_t held = 0;         // the image the drive holds
};
// Marks the images that one of labels names, by file name or volume label.
void name_images(ImageChoice &c, const std::vector<std::string> &labels);
// The image for the prompt for label, which the drive holds from then on:
// the index, or set.size() when the drive keeps what it holds; *named says
// whether its file name or volume label is the label.
std::size_t image_for_prompt(ImageChoice &c, const std::string &label,
                             bool *named);

// Puts each set's first image into its drive and changes images at every
// disk prompt, as the header says. labels are the catalogue's disk labels
// as the program gave them in a look before the run; a label the run asks
// for that is not among them joins them at its prompt. For each prompt that
// no image is named or labelled for, notes gets a line saying which image
// the drive holds.
void mount_images(ImageSets sets, const std::vector<std::string> &labels,
                  sim::Machine &m, std::vector<std::string> *notes);

} // namespace native
