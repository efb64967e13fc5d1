// The handle services that the built-in interpreter's COPY calls beyond
// those of pc.h: its source opened (3Dh) and its target created (3Ch),
// the source's bytes carried into the target block by block as COPY reads
// and writes them (3Fh, 40h), the date and time (5700h, 5701h), and the
// close (3Eh) that writes the target. Their handles come from the
// program's own table (handle_table.h), and each call counts with the
// program's calls of its kind, so that a fault injected into an open, a
// read, a write or a close meets COPY's calls too. None of them ends the
// run when the host wants it stopped: COPY runs inside load-and-execute,
// and its copy asks for the stop between its steps instead, and fails.
//
// A target is written at its close, whole, through the drive files
// (drive_files.h): from one host file to the other on the host where both
// drives keep their files there, else a block at a time. A target that
// COPY gives up (drop_file) is not written at all, so that a copy that met
// an error leaves the file it was to replace as it was.
#pragma once

#include <optional>

#include "platform/sim/dos/drive_files.h"

namespace sim {

// What one of COPY's handles carries beyond the table's entry.
struct CopyFile {
  DosPath path;
  // A source: its entry as it was opened, and the host file that holds it
  // where its drive keeps its files on the host; such a source has no
  // reader until a read wants one.
  DriveEntry entry;
  std::filesystem::path host;
  // A target: what its close writes, once a copy carried the source's
  // bytes into it, with the date and time set on it (none: the host's).
  bool created = false;
  std::optional<CopySource> bytes;
  DosStamp stamp;
};

// 3Dh with mode 0: the file p for reading; 0, 2, 3, 4 (no handle free), 5
// for a directory, or the error of its drive.
u16 open_source(Machine &m, const DosPath &p, u16 *handle);
// The reader of a source opened on a host file, opened when a read of it
// comes through the program's own services.
u16 open_late_reader(Machine &m, Handle &h);

// 3Ch: the file p, to be written at its close; 0, 4, or 19 for a drive
// that is write-protected. What the drive refuses (3, 5) the close
// answers.
u16 create_target(Machine &m, const DosPath &p, u16 *handle);

// COPY's reads of source and writes to target, 32 KB at a time until a
// read comes back short, as DOSBox's COPY makes them: each counted and
// logged as its own call, the first refused one the answer. Once all were
// answered, the source's bytes are the target's, to be written at its
// close.
u16 copy_between(Machine &m, u16 source, u16 target);

// 5700h: the date and time of the file a handle of COPY's holds.
u16 file_time(Machine &m, u16 handle, DosStamp *stamp);
// 5701h: the date and time a target is written with.
u16 set_file_time(Machine &m, u16 handle, DosStamp stamp);

// 3Eh on one of COPY's handles: the target written whole (close_handle).
u16 close_file(Machine &m, u16 handle);
// Takes one of COPY's handles that it gives up out of the table, without
// a call; a target with it is never written. Any other handle is left.
void drop_file(Machine &m, u16 handle);

// The target's bytes written where it names, for its close.
u16 write_target(Machine &m, const CopyFile &target);

} // namespace sim
