// What the fuzz targets share: a loud stop for a broken rule, the failure
// trap armed around a call, scratch directories and the input cut into parts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/failure.h"
#include "support/raises_failure.h"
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

// A text of the string space holding s.
Text text_of(const std::string &s);
std::string string_of(Text t);

// A directory under /tmp for this process, emptied by fresh(); removed when
// the process ends.
struct ScratchDir {
  std::filesystem::path path;
  explicit ScratchDir(const char *name);
  ~ScratchDir();
  void fresh() const;
  void write(const std::string &name, const std::string &bytes) const;
};

// Every file below root with its bytes, by its path relative to root.
std::map<std::string, std::string> tree_of(const std::filesystem::path &root);

// The input cut at each "\n--\n", at most parts pieces (the last takes the
// rest); missing pieces are empty.
std::vector<std::string> parts_of(const u8 *data, std::size_t size,
                                  std::size_t parts);

// A readable form of bytes for messages.
std::string shown(const std::string &bytes);

// The words of a command as the interpreter splits it (blanks and tabs).
std::vector<std::string> words_of(const std::string &command);

} // namespace fuzz
