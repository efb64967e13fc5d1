#include "native/session/own_options.h"

#include <cstdio>
#include <cstring>

#ifndef QUILDO_VERSION
#define QUILDO_VERSION "unknown"
#endif

namespace native {

namespace {

// Every line of --help fits in 80 columns, the narrowest terminal it is
// read in; an exit status too long for one goes on under its meaning.
constexpr char usage[] =
    "Usage: quildo SOURCE: DRIVE:\\DESTINATION\n"
    "       quildo [-q] [--codepage N] SOURCE: DRIVE:\\DESTINATION\n"
    "       quildo -h | --help | --version\n"
    "\n"
    "Restores a set of backup diskettes into one destination folder, as\n"
    "QUILDO.CFG in the current directory and its disk lists direct, on a\n"
    "simulated PC drawn in this terminal. ESC at a disk prompt quits.\n"
    "\n"
    "Drives: a DOS drive is a host folder, a diskette image or a diskette "
    "drive.\n"
    "  QUILDO_DRIVE_C  drive C: (default: the current directory)\n"
    "  QUILDO_DRIVE_X  drive X: for any other letter X; a diskette drive by\n"
    "                  its block device, such as /dev/fd0 or /dev/sdb\n"
    "  QUILDO_DISKS_X  the images X: holds in turn, one per disk prompt:\n"
    "                  a folder of images or image files separated by ':'\n"
    "\n"
    "Catalogue files (QUILDO.CFG, the disk lists) are DOS text files: each\n"
    "line ends in CR LF (unix2dos converts a file written on Linux), and\n"
    "names are in the DOS code page (iconv -f UTF-8 -t CP437 converts).\n"
    "\n"
    "Code page: the simulated DOS names files in DOS code page 437, or in\n"
    "the one that --codepage N or QUILDO_CODEPAGE=N names (850, 852, 866,\n"
    "...); host file names are UTF-8 on either side of it.\n"
    "\n"
    "Example (the folder FILES must be there in ~/files):\n"
    "  mkdir -p ~/files/FILES\n"
    "  QUILDO_DRIVE_B=/media/floppy QUILDO_DRIVE_D=~/files quildo B: "
    "'D:\\FILES'\n"
    "\n"
    "Options: -h, --help this text; --version the version. Before the\n"
    "command line: -q, no line that sums the run at its end; --codepage N,\n"
    "the DOS code page (437 unless QUILDO_CODEPAGE says another).\n";

// Every status quildo ends with, the one list of them: --help prints it,
// and the manual page and the docs are held to it by a test.
struct ExitStatus {
  int status;
  const char *meaning;
};
constexpr ExitStatus exit_statuses[] = {
    {0, "every entry of the catalogue restored"},
    {1, "failed: the usage text (standard error says why), a drive not\n"
        "       mapped, an image not valid, a terminal too small"},
    {2, "quit at a disk prompt (ESC, or standard input ran out)"},
    {3, "the catalogue walked, some entries not restored (standard error\n"
        "       lists them)"},
    {129, "ended by SIGHUP"},
    {130, "ended by SIGINT (Ctrl-C)"},
    {131, "ended by SIGQUIT (Ctrl-\\)"},
    {143, "ended by SIGTERM"},
    {255, "the simulated PC stopped the program (a bug)"},
};

void print_help() {
  std::fputs(usage, stdout);
  std::puts("\nExit status:");
  for (const ExitStatus &e : exit_statuses)
    std::printf("  %-4d %s\n", e.status, e.meaning);
  std::puts("\nSee quildo(1).");
}

} // namespace

int take_run_options(int argc, const char *const *argv, RunOptions *options,
                     std::string *problem) {
  constexpr char code_page[] = "--codepage";
  constexpr std::size_t length = sizeof code_page - 1;
  int i = 1;
  while (i < argc) {
    const char *a = argv[i];
    if (std::strcmp(a, "-q") == 0) {
      options->quiet = true;
      ++i;
    } else if (std::strncmp(a, code_page, length) == 0 && a[length] == '=') {
      options->code_page = a + length + 1;
      ++i;
    } else if (std::strcmp(a, code_page) == 0) {
      if (i + 1 == argc) {
        *problem = "--codepage wants the number of a DOS code page, such as "
                   "850";
        return -1;
      }
      options->code_page = argv[i + 1];
      i += 2;
    } else if (a[0] == '-' && std::strcmp(a, "--help") != 0 &&
               std::strcmp(a, "-h") != 0 && std::strcmp(a, "--version") != 0) {
      // No DOS command line starts so: a typing slip, which would show as
      // the diskette drive's name in every prompt.
      *problem = std::string("unknown option ") + a + ": see quildo --help";
      return -1;
    } else {
      break;
    }
  }
  return i - 1;
}

bool answer_own_option(int argc, const char *const *argv, int *status) {
  if (argc < 2)
    return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    print_help();
  else if (std::strcmp(argv[1], "--version") == 0)
    std::puts("quildo " QUILDO_VERSION);
  else
    return false;
  *status = std::fflush(stdout) == 0 ? 0 : 1;
  return true;
}

} // namespace native
