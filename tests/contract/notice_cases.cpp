// The cases of the platform contract for host_notices.h, run after those of
// pc.h on the same machine. DOS has no one to tell: each notice must leave
// no mark on the cursor or the screen.
#include "contract/contract.h"
#include "platform/host_notices.h"

namespace {

// Whether a note to the host leaves the cursor and the screen's first cell
// as they were.
void answer_no_mark(Answer &a, void (*note)()) {
  CursorState before = bios_cursor(0);
  u16 cell = probe_display_word(0xB800, 0);
  note();
  CursorState after = bios_cursor(0);
  answer_flag(a, before.row == after.row && before.column == after.column &&
                     cell == probe_display_word(0xB800, 0));
}

} // namespace

const ContractCase notice_cases[] = {
    // DOS keeps no list of what was not restored, and hears of a changed
    // diskette from the drive: the notes leave no mark.
    {"note_not_restored", "1",
     [](Answer &a) {
       answer_no_mark(a, [] {
         static const u8 entry[] = {'B', ':', 'X', '.', 'T', 'X', 'T'};
         note_not_restored(entry, sizeof entry, "X.TXT",
                           Shortfall::missing_on_source, 0);
       });
     }},
    {"note_disk_wanted", "1",
     [](Answer &a) {
       answer_no_mark(a, [] {
         static const u8 label[] = {'D', 'I', 'S', 'K', '1'};
         note_disk_wanted(label, sizeof label, 'B');
       });
     }},
    {"note_file_restored", "1",
     [](Answer &a) {
       answer_no_mark(a, [] {
         static const u8 pattern[] = {'B', ':', '*', '.', '*'};
         static const u8 into[] = {'C', ':', '\\'};
         note_file_restored(
             {pattern, sizeof pattern, into, sizeof into, "A.TXT", 12, 0, 0});
       });
     }},
    {"note_file_not_restored", "1",
     [](Answer &a) {
       answer_no_mark(a, [] {
         static const u8 pattern[] = {'B', ':', '*', '.', '*'};
         static const u8 into[] = {'C', ':', '\\'};
         note_file_not_restored(
             {pattern, sizeof pattern, into, sizeof into, "B.TXT", 12, 0, 0},
             Shortfall::size_differs, 0);
       });
     }},
    // Nor does it keep what the program was at when a run failed.
    {"note_run_failed", "1",
     [](Answer &a) {
       answer_no_mark(a, [] {
         static const u8 line[] = {'N', 'U', 'L'};
         note_line(0, 1, line, sizeof line);
         note_step(RunStep::list_device, nullptr, 0, 0);
         note_path_step(RunStep::opening, "C:\\NUL", 0);
         note_run_failed();
       });
     }},
};
const u16 notice_case_count = sizeof notice_cases / sizeof notice_cases[0];
