// What only a host can tell its user: DOS has no one to tell.
#include "platform/host_notices.h"

// The line on the screen is all that DOS keeps of an entry not restored.
void note_not_restored(const u8 *, u16, const char *, Shortfall, u16) {}
void note_file_restored(const NotedFile &) {}
void note_file_not_restored(const NotedFile &, Shortfall, u16) {}

// DOS hears of a change of diskette from the drive's own change line.
void note_disk_wanted(const u8 *, u16, u8) {}

// The usage text is all that DOS shows of a failed run.
void note_line(u16, u16, const u8 *, u16) {}
void note_step(RunStep, const u8 *, u16, u16) {}
void note_path_step(RunStep, const char *, u16) {}
void note_run_failed() {}
