#include "native/own_options.h"

#include <cstdio>
#include <cstring>

#ifndef QUILDO_VERSION
// Stands in when the build defines no version; it must be a string literal, since it is joined to
// "quildo " at compile time.
#define QUILDO_VERSION "unknown"
#endif

namespace terminal {

namespace {

constexpr char usage[] =
    "Usage: quildo SOURCE: DRIVE:\\DESTINATION\n"
    "       quildo --help | --version\n"
    "\n"
    "Restores a set of backup diskettes into one destination folder, as\n"
    "QUILDO.CFG in the current directory and its disk lists direct, on a\n"
    "simulated PC drawn in this terminal. ESC at a disk prompt quits.\n"
    "\n"
    "Drives: each DOS drive is a host folder or a diskette image.\n"
    "  QUILDO_DRIVE_C  drive C: (default: the current directory)\n"
    "  QUILDO_DRIVE_X  drive X: for any other letter X\n"
    "  QUILDO_DISKS_X  the images X: holds in turn, one per disk prompt:\n"
    "                  a folder of images or image files separated by ':'\n"
    "\n"
    "Example:\n"
    "  QUILDO_DRIVE_B=/media/floppy QUILDO_DRIVE_D=~/files quildo B: "
    "'D:\\FILES'\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 quit at a disk prompt,\n"
    "129, 130, 143 ended by SIGHUP, SIGINT (Ctrl-C), SIGTERM.\n"
    "See quildo(1).\n";

} // namespace

bool answer_own_option(int argc, const char *const *argv, int *status) {
  if (argc != 2)
    return false;
  if (std::strcmp(argv[1], "--help") == 0)
    std::fputs(usage, stdout);
  else if (std::strcmp(argv[1], "--version") == 0)
    std::puts("quildo " QUILDO_VERSION);
  else
    return false;
  *status = std::fflush(stdout) == 0 ? 0 : 1;
  return true;
}

} // namespace terminal
