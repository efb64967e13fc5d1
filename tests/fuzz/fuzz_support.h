// What the fuzz targets alone need: a loud stop for a broken rule, the input
// cut into parts or read a byte at a time, bytes shown for a message, a
// command's words. The rest
// they share with the other tests (tests/support).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "run/failure.h"
#include "support/drive_tree.h"
#include "support/raises_failure.h"
#include "support/temp_dir.h"
#include "support/texts.h"
#include "text/text.h"

namespace fuzz {

// A rule the program broke: the message, then abort() so that libFuzzer
// keeps the input that did it.
[[noreturn]] void broken(const std::string &what);

// The message is made only when the rule is broken: the targets check every
// byte, and building each message would cost more than the run.
#define FUZZ_CHECK(ok, what)                                                   \
  do {                                                                         \
    if (!(ok))                                                                 \
      ::fuzz::broken(what);                                                    \
  } while (0)

using test::raises_failure;

// The input taken a byte at a time, zeros past its end: the targets that
// build a diskette from it read their choices so.
struct Cursor {
  const u8 *p;
  std::size_t left;
  u8 next() {
    if (!left)
      return 0;
    --left;
    return *p++;
  }
};

// The input cut at each "\n--\n", at most parts pieces (the last takes the
// rest); missing pieces are empty.
std::vector<std::string> parts_of(const u8 *data, std::size_t size,
                                  std::size_t parts);

// A readable form of bytes for messages.
std::string shown(const std::string &bytes);

// The words of a command as the interpreter splits it (blanks and tabs).
std::vector<std::string> words_of(const std::string &command);

} // namespace fuzz
