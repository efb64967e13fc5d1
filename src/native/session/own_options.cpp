#include "native/session/own_options.h"

#include <cstdio>
#include <cstring>
#include <optional>

#ifndef QUILDO_VERSION
#define QUILDO_VERSION "unknown"
#endif

namespace native {

namespace {

// Every line of --help fits in 80 columns, the narrowest terminal it is
// read in; an exit status too long for one goes on under its meaning.
constexpr char usage[] =
    "Usage: quildo SOURCE: DRIVE:\\DESTINATION\n"
    "       quildo [-q] [--check] [--report FILE] [--manifest FILE]\n"
    "              [--codepage N] SOURCE: DRIVE:\\DESTINATION\n"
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
    "command line, in any order:\n"
    "  -q               no line that sums the run at its end\n"
    "  --check          read every file a restore would, write nothing, and\n"
    "                   say what the restore would give\n"
    "  --report FILE    a CSV row for every file, written as the run goes\n"
    "  --manifest FILE  a sha256sum line for every file restored, its path\n"
    "                   relative to the destination: sha256sum -c FILE there\n"
    "  --codepage N     the DOS code page (437 unless QUILDO_CODEPAGE says\n"
    "                   another)\n";

// Every status quildo ends with, the one list of them: --help prints it,
// and the manual page and the docs are held to it by a test.
struct ExitStatus {
  int status;
  const char *meaning;
};
constexpr ExitStatus exit_statuses[] = {
    {0, "every entry of the catalogue restored (--check: would be)"},
    {1, "failed: the usage text (standard error says why), a drive not\n"
        "       mapped, an image not valid, a terminal too small, a report\n"
        "       or manifest that cannot be written"},
    {2, "quit at a disk prompt (ESC, or standard input ran out)"},
    {3, "the catalogue walked, some entries not restored (--check: would\n"
        "       not be; standard error lists them)"},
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

namespace {

// An option before the command line that takes a value, as "--name VALUE"
// or "--name=VALUE", and what a missing value needs.
struct ValueOption {
  const char *name;
  std::optional<std::string> RunOptions::*value;
  const char *wanted;
};
constexpr ValueOption value_options[] = {
    {"--codepage", &RunOptions::code_page,
     "the number of a DOS code page, such as 850"},
    {"--report", &RunOptions::report, "the file to write the report in"},
    {"--manifest", &RunOptions::manifest, "the file to write the manifest in"},
};

// The value option that a names ("--report" or "--report=FILE"), *rest
// what follows its name in a; none when a is no value option.
const ValueOption *value_option(const char *a, const char **rest) {
  for (const ValueOption &v : value_options) {
    std::size_t n = std::strlen(v.name);
    if (std::strncmp(a, v.name, n) == 0 && (a[n] == '=' || a[n] == 0)) {
      *rest = a + n;
      return &v;
    }
  }
  return nullptr;
}

bool own_option(const char *a) {
  return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 ||
         std::strcmp(a, "--version") == 0;
}

} // namespace

int take_run_options(int argc, const char *const *argv, RunOptions *options,
                     std::string *problem) {
  int i = 1;
  while (i < argc && argv[i][0] == '-' && !own_option(argv[i])) {
    const char *a = argv[i];
    if (std::strcmp(a, "-q") == 0 || std::strcmp(a, "--check") == 0) {
      (a[1] == 'q' ? options->quiet : options->check) = true;
      ++i;
      continue;
    }
    const char *rest = nullptr;
    const ValueOption *o = value_option(a, &rest);
    if (o == nullptr) {
      // No DOS command line starts so: a typing slip, which would show as
      // the diskette drive's name in every prompt.
      *problem = std::string("unknown option ") + a + ": see quildo --help";
      return -1;
    }
    const char *value = *rest == '='   ? rest + 1
                        : i + 1 < argc ? argv[++i]
                                       : nullptr;
    if (value == nullptr || *value == 0) {
      *problem = std::string(o->name) + " wants " + o->wanted;
      return -1;
    }
    options->*(o->value) = value;
    ++i;
  }
  return i - 1;
}

bool answer_own_option(int argc, const char *const *argv, int *status) {
  if (argc < 2 || !own_option(argv[1]))
    return false;
  if (std::strcmp(argv[1], "--version") == 0)
    std::puts("quildo " QUILDO_VERSION);
  else
    print_help();
  *status = std::fflush(stdout) == 0 ? 0 : 1;
  return true;
}

} // namespace native
