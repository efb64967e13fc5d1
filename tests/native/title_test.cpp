// The terminal's title as the run's progress: the words for each point of
// a run, and a label's bytes that must neither end the title early nor
// reach the terminal as control bytes.
#include <gtest/gtest.h>

#include "native/terminal/title.h"

namespace {

struct Row {
  const char *prefix;
  std::size_t diskettes;
  u32 prompts;
  std::string label;
  std::uint64_t files;
  bool unicode;
  const char *title;
};

TEST(Title, TellsWhereTheRunIs) {
  const Row rows[] = {
      {"quildo", 5, 0, "", 0, true, "quildo"},
      {"quildo", 5, 1, "DISK1", 0, true, "quildo: DISK1 (1 of 5), 0 files"},
      {"quildo", 5, 2, "DISK2", 37, true, "quildo: DISK2 (2 of 5), 37 files"},
      {"quildo", 0, 2, "DISK2", 37, true, "quildo: DISK2 (2), 37 files"},
      {"quildo", 1, 1, "ONLY", 1, true, "quildo: ONLY (1 of 1), 1 file"},
      {"quildo", 3, 3, "LAST", 123456, true,
       "quildo: LAST (3 of 3), 123456 files"},
      {"quildo", 4, 3, "", 2, true, "quildo: 3 of 4, 2 files"},
      {"quildo --check", 2, 1, "DISK1", 0, true,
       "quildo --check: DISK1 (1 of 2), 0 files"},
      // A bell or an escape in a label would end the title or start
      // another sequence.
      {"quildo", 2, 1, "A\x07\x1b]0;B", 0, true,
       "quildo: A\\x07\\x1B]0;B (1 of 2), 0 files"},
      // 82h is e acute in code page 437.
      {"quildo", 2, 1, "CAF\x82", 0, true,
       "quildo: CAF\xC3\xA9 (1 of 2), 0 files"},
      {"quildo", 2, 1, "CAF\x82\x82", 0, false,
       "quildo: CAF?? (1 of 2), 0 files"},
  };
  for (const Row &r : rows) {
    sim::RunRecord run;
    run.disk_prompts = r.prompts;
    run.disk_label = r.label;
    run.files_restored = r.files;
    EXPECT_EQ(native::progress_title(r.prefix, r.diskettes, run, r.unicode),
              r.title)
        << r.title;
  }
}

} // namespace
