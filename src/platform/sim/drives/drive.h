// A drive of the simulated PC: what one drive letter is mapped to.
//
// A kind of drive implements DriveFiles, over names that the one DOS path
// resolver (dos_path.h) has already made whole: the upper-cased 8.3 names
// below the drive's root, with no drive letter, "." or "..". A folder drive
// (folder_drive.h) keeps them as files of a host folder; an image drive
// keeps them in a diskette image. A kind must answer look_up, list and
// read; one that can be written also overrides write, remove and writable
// (their defaults answer 19 and false, as a write-protected disk does).
//
// The services of the machine reach a drive only through drive_files.h,
// which adds what every kind shares: the free-space limit of the Drive
// record, the DOS patterns of a listing, and the fast path of a copy
// between two kinds that keep their files on the host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sim/drives/medium.h"
#include "platform/sim/rules/dos_errors.h"
#include "platform/sim/rules/dos_time.h"

namespace sim {

// The names below a drive's root, {"SETS", "DISK1.LST"}; {} is the root.
using DosNames = std::vector<std::string>;

// What a directory entry says, as DOS keeps it.
struct DriveEntry {
  std::string name; // "DISK1.LST"; empty for a root
  u8 attributes = 0x20;
  u16 time = 0, date = 0; // DOS's packed forms
  u32 size = 0;

  static constexpr u8 read_only_bit = 0x01, directory_bit = 0x10;
  bool directory() const { return (attributes & directory_bit) != 0; }
  bool read_only() const { return (attributes & read_only_bit) != 0; }
};

// A fault of a drive's medium, for a host to tell its user: the drive, the
// names of the file it met it on ({} for the drive itself) and what it was.
struct DriveFault {
  char drive = 0;
  DosNames names;
  MediumFault fault;
};

// A file open for reading, a block at a time.
class FileReader {
public:
  virtual ~FileReader() = default;
  // n bytes into into, fewer only at the end (*got 0 there). 0, or the DOS
  // error of a read that failed.
  virtual u16 read(u8 *into, std::size_t n, std::size_t *got) = 0;
};

class DriveFiles {
public:
  virtual ~DriveFiles() = default;

  // What names is: 0, 2 (no such file) or 3 (a directory on the way is not
  // there). The root is a directory.
  virtual u16 look_up(const DosNames &names, DriveEntry *entry) = 0;
  // As look_up, for whether names is there and is a directory, which a kind
  // may know more cheaply than the rest of the entry.
  virtual u16 locate(const DosNames &names, bool *directory);
  // Every entry of directory dir, sorted by name, each name once: 0, or 3
  // when dir is no directory.
  virtual u16 list(const DosNames &dir, std::vector<DriveEntry> *entries) = 0;
  // The file open for reading a block at a time, so that a large file is
  // never held whole: 0, 2, 3, or 5 for a directory.
  virtual u16 open_reader(const DosNames &file,
                          std::unique_ptr<FileReader> *reader) = 0;

  // The writes' defaults are those of a drive that cannot be written: each
  // answers 19, its source left unread.
  //
  // Creates or replaces the file (append: adds to its end) so that it is
  // either as it was or whole, whatever stops the machine meanwhile. 0, 3
  // (no such directory), 5 (a directory or a read-only file of that name,
  // or the host refused), 19 (a drive that cannot be written).
  virtual u16 write(const DosNames &file, std::span<const u8> bytes,
                    bool append);
  // As write, with the first size bytes of the host file source; a kind
  // that keeps its files on the host copies them there without reading
  // them in. The copy is given the DOS date and time stamp, as COPY gives
  // each copy its source's (a stamp that is no date is left out), before
  // it takes its name.
  virtual u16 write_from_host(const DosNames &file,
                              const std::filesystem::path &source,
                              std::uint64_t size, DosStamp stamp);
  // As write_from_host, with the first size bytes that reader gives; a
  // kind that keeps its files on the host writes them a block at a time.
  virtual u16 write_from_reader(const DosNames &file, FileReader &reader,
                                std::uint64_t size, DosStamp stamp);
  virtual u16 remove(const DosNames &file);

  // As look_up, and *path the host file that holds names when the kind
  // keeps its files as host files (the source of write_from_host), else
  // empty.
  virtual u16 look_up_host(const DosNames &names, DriveEntry *entry,
                           std::filesystem::path *path);
  // The host folder of the root, for a folder drive; empty otherwise.
  virtual std::filesystem::path host_folder() const { return {}; }
  // The host's name for what the drive holds now: the folder, the image
  // file, the device; empty when it holds nothing the host names.
  virtual std::filesystem::path medium_path() const { return host_folder(); }
  // False for a kind whose every write answers 19.
  virtual bool writable() const { return false; }
  // What the drive holds now, in words for its user: "the folder /x", "the
  // image /x/disk1.img (volume BACKUP 1)"; empty when there is nothing to
  // say.
  virtual std::string holds() const { return {}; }

  // The user may have put another diskette in: what the drive knows of its
  // medium is read afresh before its next use.
  virtual void diskette_changed() {}
  // The faults met since the last call (drive left 0), and forgets them.
  virtual void take_faults(std::vector<DriveFault> *) {}
  // The host files that a lookup missed because the code page cannot name
  // them (code_page.h), each once, since the last call; and forgets them.
  virtual void take_unseen_names(std::vector<std::filesystem::path> *) {}
};

// The host's word that the run must end now (a stop signal came), asked at
// every service call and between the steps of a copy; none when unset.
inline bool (*stop_wanted)() = nullptr;

// One drive letter's mapping: its kind and what the machine adds to it.
struct Drive {
  std::shared_ptr<DriveFiles> files;
  // The bytes the drive can still take; unset, as many as its kind takes.
  // When set, every write counts against it and one that does not fit
  // writes what fits, as DOS does on a full disk; a file that shrinks or
  // goes gives its bytes back.
  std::optional<std::uint64_t> free_bytes;
  // The diskette's write-protect tab, closed: the drive refuses every write
  // with 19, whatever its kind could write.
  bool write_protect_tab = false;

  Drive() = default;
  // A folder drive, so that drives['C'] = "/some/folder" maps one.
  Drive(std::filesystem::path folder);
  Drive(const char *folder) : Drive(std::filesystem::path(folder)) {}
  Drive(const std::string &folder) : Drive(std::filesystem::path(folder)) {}
  explicit Drive(std::shared_ptr<DriveFiles> kind) : files(std::move(kind)) {}

  // The host folder of a folder drive; empty for another kind.
  std::filesystem::path folder() const;
  // A disk that refuses every write with 19, even an open for writing.
  bool write_protected() const {
    return write_protect_tab || (files && !files->writable());
  }
};

} // namespace sim
