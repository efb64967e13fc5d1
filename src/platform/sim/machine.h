// The simulated PC: every service of platform/pc.h acts on one sim::Machine,
// a plain record that a test fills in before the run and reads back after.
// The default machine is the one DOSBox gives a program started from its
// own shell; where real MS-DOS answers differently, Flavour picks it (the
// table of differences is in dos_rules.h).
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/dos_records.h"
#include "platform/host_notices.h"
#include "platform/pc.h"
#include "platform/sim/drives/drive.h"
#include "platform/sim/rules/dos_rules.h"

namespace sim {

// Display memory as the BIOS leaves it after a mode set: blanks in 07h.
template <std::size_t N> constexpr std::array<u8, N> blank_text_memory() {
  std::array<u8, N> a{};
  for (std::size_t i = 0; i < N; i += 2) {
    a[i] = ' ';
    a[i + 1] = 0x07;
  }
  return a;
}

struct Display {
  Adapter adapter = Adapter::vga;
  u8 mode = 3; // 3 = 80x25 colour text, 1 = 40x25, 7 = mono, 13h graphics...
  u8 columns = 80, rows = 25, page = 0;
  u16 cursor_type = 0x0607;
  u8 cursor_row[8] = {}, cursor_column[8] = {};
  u8 border = 0;
  std::array<u8, 0x8000> colour_memory = blank_text_memory<0x8000>(); // B800h
  // B000h: the 32 KB window an EGA or VGA gives mode 7 (an MDA has 4 KB of
  // it, enough for its one 25-row page).
  std::array<u8, 0x8000> mono_memory = blank_text_memory<0x8000>();
  int retrace_waits = 0; // cells written with the CGA retrace wait

  // The size of one page as the BIOS keeps it at 0040h:004Ch.
  u16 page_size() const;
  u16 page_offset() const; // as 0040h:004Eh
  bool monochrome() const { return mode == 7; }
  // The memory of the current mode's segment.
  const u8 *memory() const;
  u8 *memory();
  std::size_t memory_size() const;
  // The shown page, rows and columns from 1: character | attribute << 8.
  u16 cell(int row, int col) const;
  std::string row_text(int row) const;
};

// Where a standard handle goes: the console, a file (bytes captured for
// output, supplied for input) or the null device.
struct Stream {
  enum Kind { console, file, nul } kind = console;
  std::vector<u8> bytes;
  std::size_t read_pos = 0;
  std::string dos_path = "C:\\OUT.TXT"; // the file's name, for the call log
  // A file stream of the host process (its own redirected standard input
  // or output): bytes pass through these as the program reads and writes
  // them, instead of through bytes. host_read gives the count read, 0 at
  // the end of the input.
  std::function<u16(u8 *p, u16 n)> host_read;
  std::function<void(const u8 *p, u16 n)> host_write;
};

// What the built-in COPY keeps with a handle of its own (dos/copy_handles.h).
struct CopyFile;

// One open DOS handle. The table is the machine's DOS state: run() builds it
// anew, with the three standard handles, at every start.
struct Handle {
  enum Kind { console, nul, device, disk_file, standard_in, standard_out };
  Kind kind = console;
  u16 info = 0x80D3;
  u8 mode = 0;
  std::string dos_path;
  // Handles 0 and 1 follow their stream: a test may change the stream's
  // kind after the machine was attached.
  bool follows_stream = false;
  Stream::Kind stream_kind = Stream::console;
  // A disk file, read a block at a time as the program asks: a large file
  // is never held whole.
  std::shared_ptr<FileReader> reader;
  // A file the built-in COPY opened or created; none for the program's.
  std::shared_ptr<CopyFile> copy;
};

// One load-and-execute call as the program made it.
struct Exec {
  std::string path;
  std::vector<u8> tail; // length byte, text, CR
  std::array<u8, 16> fcb1{}, fcb2{};
  u16 program_paragraphs = 0; // the program's block while the child ran
  bool critical_errors_taken = false;
  u8 break_checking = 0;
  u16 cursor_type = 0;
  u8 cursor_row = 0, cursor_column = 0; // 0-based, the shown page's
};

struct Machine;

// One call of a service as the record keeps it: the service, what it was
// asked and what it answered (empty when it answers nothing).
struct Call {
  std::string service;   // "open"
  std::string arguments; // "C:\QUILDO.CFG 40"
  std::string answer;    // "5", "error 4", "ok"
  // The line a test prints: "open C:\QUILDO.CFG 40 -> 5".
  std::string text() const;
};

// What a run is given: the PC's make and DOS, its drives, the program's
// command tail and environment, the display and keyboard as they start,
// the streams, the faults to inject.
struct MachineSetup {
  Flavour flavour = Flavour::dosbox;
  DosVersion version{5, 0};
  // DOS's clock: the host's local time, unless a test sets one.
  std::optional<DosDateAndTime> clock;
  // 'C' -> the drive (drive.h): a host folder (drives['C'] = "/some/dir"),
  // whose names are found case-insensitively and only where they are valid
  // 8.3 names, or another kind of drive; with a free-space limit or not.
  std::map<char, Drive> drives;
  // Drives that exist without host files, such as the emulator's Z:.
  std::string builtin_drives = "Z";
  u8 current_drive = 2; // 0 = A
  // Without drive and leading "\", e.g. "" or "SETS\OLD".
  std::array<std::string, 26> current_dir;
  // The command tail as typed after the program name; DOS stores it at 81h
  // with its CR, cut at 126 characters.
  std::string tail;
  std::vector<std::string> environment = {"COMSPEC=Z:\\COMMAND.COM"};
  std::string program_path = "C:\\QUILDO.COM"; // after the environment block
  Display display;
  Stream stdin_, stdout_;
  std::deque<u16> keys; // BIOS type-ahead buffer: scan << 8 | char
  u8 keyboard_flags3 = 0x10, model_byte = 0xFC;
  u8 break_checking = 0;

  // Fault injection: the nth call (from 1) of a kind fails with a DOS error.
  // Kinds: open, read, write, close, get_device_info, set_device_info,
  // current_directory, resize, exec, find_first, find_next; and create,
  // get_file_time and set_file_time, which only the built-in COPY calls.
  // COPY's own opens, reads, writes and closes count with the program's,
  // as DOS counts every call of a function. Set before the run: a run
  // given none counts no calls.
  struct Fault {
    std::string call;
    int nth;
    u16 error;
  };
  std::vector<Fault> faults;

  u16 stack_room = 0x1000;
  // The program's memory block at start, and the free memory beyond it.
  // DOS gives a .COM all the memory there is: under DOSBox's shell 9E6Eh
  // paragraphs, and none free beyond.
  u16 memory_paragraphs = 0x9E6E;
  u16 free_paragraphs = 0;
  // The program image below the string space, in paragraphs (PSP, code,
  // data and stack); see paragraphs_through.
  u16 image_paragraphs = 0x300;
  // Empty polls of the keyboard in a row after which no key will come;
  // negative for a keyboard that a person types on, where one always may.
  long key_poll_limit = 1000000;
};

// What the run leaves: its ending, the calls and starts it made, what the
// program told its host, and the misuses of the machine.
struct RunRecord {
  std::optional<u8> exit_code;
  bool ended_without_code = false;
  std::vector<Call> calls;
  std::size_t call_log_limit = 20000; // later calls go unlogged
  int critical_error_takeovers = 0;
  bool critical_errors_taken = false;
  u32 bells = 0; // every bell the run sounded: a terminal beeps when it moves
  std::vector<u8> console_output; // bytes DOS wrote to the console device
  // Every start of a program, up to exec_log_limit; past it the last record
  // is overwritten, so that execs.back() is always the latest start and a
  // restore of a million files does not keep a million records.
  std::vector<Exec> execs;
  std::size_t exec_log_limit = 20000;
  std::vector<std::string> left_open; // files still open at the end
  // Set when the program waited for a key that can never come; the run then
  // ends as if with exit code 255.
  std::string key_ran_out_message;
  // What the program said it was at (note_line, note_step), and the same
  // once it said the run failed (note_run_failed), for a front end to tell.
  struct RunAt {
    RunStep step = RunStep::starting;
    std::string file; // the DOS path of the line's file; "" before a line
    u16 line = 0;
    std::string line_text;
    std::string text; // what the step names, when that is not the line
    u16 error = 0;
    // What the step names: its own text, or else the line.
    const std::string &named() const { return text.empty() ? line_text : text; }
  };
  RunAt run_at;
  std::optional<RunAt> run_failure;
  // The files the checks found restored (note_file_restored), their bytes,
  // and the disk prompts the program gave (note_disk_wanted).
  std::uint64_t files_restored = 0, bytes_restored = 0;
  u32 disk_prompts = 0;
  std::string disk_label; // what the last disk prompt asked for

  // Each file the checks found restored, by its destination's DOS path
  // made whole, with the copy that restored it; a later copy of another
  // file found restored there replaced it, and is kept in replacements.
  struct Restored {
    std::string source; // "B:DOCS\README.TXT"
    std::string whole;  // the same made whole: "B:\DOCS\README.TXT"
    std::string label;  // the disk label of its diskette
    u16 line = 0;       // the entry's line in its disk list
  };
  std::unordered_map<std::string, Restored> restored;
  struct Replacement {
    std::string source, name; // the copy that replaced name
    Restored earlier;
  };
  std::vector<Replacement> replacements;

  // Each diskette a prompt asked for: its label and drive, where its
  // entries begin in not_restored and the files restored before it, and
  // what its drive held when an entry of it was missing on the source.
  struct Diskette {
    std::string label;
    char drive = 0;
    std::size_t first_not_restored = 0;
    std::uint64_t files_before = 0;
    std::string held;
  };
  std::vector<Diskette> diskettes;
  // Uses of the machine that no real PC would survive (a write outside
  // display memory, an unknown handle...). A test fails when any is here.
  std::vector<std::string> misuse;
  // The most string space in use whenever the program called a service,
  // when the program says how much it uses.
  u16 peak_string_space = 0;

  // What the program noted of the entries it found not restored, for a
  // front end to list once the run is over, with the faults the drives met
  // on the way since that entry's copy started.
  struct NotRestored {
    std::string entry, file;
    std::string list; // the DOS path of the file whose line named the entry
    Shortfall why = Shortfall::missing_on_source;
    u16 error = 0;
    std::vector<DriveFault> faults;
  };
  std::vector<NotRestored> not_restored;
  // The faults the drives met that no notice has taken yet: those of the
  // entry whose files the check is looking at.
  std::vector<DriveFault> untaken_faults;

  // One file of an entry as the check found it, for a host that gives an
  // account of every file as the run goes (MachineHooks::file_checked).
  struct FileChecked {
    std::string source;      // made whole: "B:\DOCS\README.TXT"
    std::string destination; // made whole: "D:\FILES\README.TXT"
    u32 size = 0;
    DosStamp stamp;
    bool restored = false;
    Shortfall why = Shortfall::missing_on_source; // when it was not
    u16 error = 0;
    // What the drives met on the way on this file, its source or its copy.
    std::vector<DriveFault> faults;
  };
  // Host files that DOS could not see in its code page where a lookup
  // missed, each once, for a front end to tell.
  std::vector<std::filesystem::path> unseen_host_names;

  // The diskette the program's last disk prompt asked for, until the key
  // that answers the prompt is read.
  struct DiskWanted {
    std::string label;
    char drive = 0; // 'B'; 0 when the source names no drive
  };
  std::optional<DiskWanted> disk_wanted;
};

// What whoever runs the machine hands it to be called back: the keyboard's
// idle time, each call, load-and-execute, the key that answers a prompt.
struct MachineHooks {
  // Called whenever the program finds no key waiting (a poll of the BIOS
  // buffer, a console read): an interactive front end draws the display and
  // puts the keys typed meanwhile into keys here. It may end the run with
  // stop().
  std::function<void(Machine &)> idle;
  // Handed each call as the call log words it ("open C:\DISK1.LST 40 ->
  // 5", "key 1C0D"), also past call_log_limit, for a test that follows
  // what the program does.
  std::function<void(Machine &, const Call &call)> watch;

  // A test's own behaviour for load-and-execute: when set, it is handed
  // every start, whatever the path, and its DOS error (or 0) is the call's
  // answer; it may fall back on sim::start_program. Left empty, the machine
  // starts programs as interpreter.h says: the built-in Z:\COMMAND.COM runs,
  // anything else is refused. The call, with both FCBs, is in execs.back().
  std::function<u16(const std::string &path, const std::vector<u8> &tail,
                    Machine &)>
      interpreter;

  // Called at the key that answers a disk prompt, once every drive was
  // told that its diskette may have changed: a front end that changes
  // diskettes for its user puts the one asked for into the drive here.
  std::function<void(Machine &, const RunRecord::DiskWanted &)> change_diskette;

  // Called for each file the check looked at, and for each entry it found
  // not restored once its record is kept, so that a host may write its
  // account of them as the run goes. Either may end the run with stop().
  std::function<void(Machine &, const RunRecord::FileChecked &)> file_checked;
  std::function<void(Machine &, const RunRecord::NotRestored &)>
      entry_not_restored;
};

// DOS's own state, private to the services and rebuilt by run().
struct DosState {
  std::map<u16, Handle> handles;
  // The directory searches under way, by the transfer area each fills in:
  // the entries still to come, in the order DOS gives them.
  std::map<const FoundFile *, std::deque<FoundFile>> searches;
  // By the kind's name as the service spells it, a literal.
  std::unordered_map<std::string_view, int> call_counts;
  long empty_polls = 0;
  ProgramSegmentPrefix psp{};        // the tail filled in from tail
  std::vector<u8> environment_block; // built from environment at the start
};

// The simulated PC: a plain record of those four parts, filled in by a
// test or the front end and handed to run() (run/run.h).
struct Machine : MachineSetup, RunRecord, MachineHooks, DosState {};

// Ends the run in progress from within a service or a hook, as if the
// program had ended with code; the machine stops it, so exit_code and
// left_open say so. Called outside a run, the process stops loudly.
[[noreturn]] void stop(u8 code);

} // namespace sim
