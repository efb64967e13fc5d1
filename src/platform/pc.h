// The services of MS-DOS, the PC BIOS and the display that QUILDO uses, one
// plain function each. platform/com implements them with the real interrupts;
// platform/sim implements them on a simulated PC. Nothing else in the program
// reaches the machine; what it tells its host is in host_notices.h.
//
// DOS calls that can be refused return the DOS error code (0 when the call
// succeeded); the caller decides what a refusal means.
#pragma once

#include "base/types.h"

// DOS error codes that the program tells apart.
inline constexpr u16 dos_error_file_not_found = 2;
inline constexpr u16 dos_error_path_not_found = 3;
inline constexpr u16 dos_error_arena_damaged = 7;
inline constexpr u16 dos_error_no_memory = 8;
inline constexpr u16 dos_error_critical = 0x53; // INT 24h answered "fail"
inline constexpr u16 dos_error_no_more_files = 18;

// Device information bits (INT 21h 4400h).
inline constexpr u16 device_is_console_input = 0x01;
inline constexpr u16 device_is_console_output = 0x02;
inline constexpr u16 device_is_raw = 0x20;
inline constexpr u16 device_is_character = 0x80;

// Search attributes (4Eh): 0 finds the files COPY copies (normal, read-only
// and archive); a directory bit adds the directories.
inline constexpr u8 attribute_directory = 0x10;

// The disk transfer area a directory search fills in (4Eh, 4Fh). The first
// 21 bytes are DOS's own: they carry the search on to the next entry.
struct [[gnu::packed]] FoundFile {
  u8 search_state[21];
  u8 attributes;
  u16 time, date;
  u32 size;
  char name[13]; // "NAME.EXT", NUL-terminated
};
static_assert(sizeof(FoundFile) == 43);

struct DosVersion {
  u8 major;
  u8 minor;
};

struct DosDateAndTime {
  u16 year; // 1980 to 2099
  u8 month, day, hour, minute, second;
};

// --- MS-DOS (INT 21h) -----------------------------------------------------

// 30h: the DOS version (major 1 under DOS 1.x, which knows no other call here).
DosVersion dos_version();
// 2Ah and 2Ch: the date and time of DOS's clock, local time.
DosDateAndTime dos_date_and_time();
// 19h: the current drive, 0 = A.
u8 dos_current_drive();
// 47h: the current directory of drive (1 = A) into dir, without drive and
// leading "\", NUL-terminated, at most 64 bytes.
u16 dos_current_directory(u8 drive, char *dir);
// 3Dh: opens the NUL-terminated path with the open-mode byte; the handle goes
// to *handle.
u16 dos_open(const char *path, u8 mode, u16 *handle);
// 3Fh: reads up to n bytes; the count read goes to *count (0 at the end).
u16 dos_read(u16 handle, void *p, u16 n, u16 *count);
// 40h: writes n bytes; the count written goes to *count.
u16 dos_write(u16 handle, const void *p, u16 n, u16 *count);
// 3Eh: closes a handle.
u16 dos_close(u16 handle);
// 4400h and 4401h: a handle's device information word.
u16 dos_get_device_info(u16 handle, u16 *info);
u16 dos_set_device_info(u16 handle, u16 info);
// 06h with DL = c: direct console output (the program uses it for the bell).
void dos_direct_console_output(u8 c);
// 33h 00h and 01h: Ctrl-Break checking, 0 off, 1 on.
u8 dos_get_break_checking();
void dos_set_break_checking(u8 on);
// 35h and 25h on INT 24h: while taken, a critical error fails the DOS call in
// progress with dos_error_critical instead of asking the user.
void take_critical_error_handling();
void give_back_critical_error_handling();
// 4Ah on the program's memory block: resizes it to paragraphs; when DOS
// refuses, *largest gets the largest size it offers.
u16 dos_resize_program(u16 paragraphs, u16 *largest);
// The size of the program's memory block now, and the size it needs so that
// every byte below end stays in it.
u16 program_paragraphs();
u16 paragraphs_through(const void *end);
// The first byte past a memory block of paragraphs: what the program may use
// once the block was taken back at that size.
const void *end_of_block(u16 paragraphs);
// 29h: parses a file name from text into the 37-byte FCB with the option
// byte; returns AL and sets *rest to the first byte not parsed.
u8 dos_parse_file_name(const char *text, u8 options, u8 *fcb,
                       const char **rest);
// 4B00h: loads and runs path with the command tail (length byte, text, CR)
// and the two 16-byte FCBs; the environment is a copy of the program's.
u16 dos_load_and_execute(const char *path, const u8 *tail, const u8 *fcb1,
                         const u8 *fcb2);
// 1Ah with found, then 4Eh: the first entry that matches the NUL-terminated
// pattern (wildcards allowed) with the attribute bits, into found.
u16 dos_find_first(FoundFile *found, const char *pattern, u8 attributes);
// 1Ah with found, then 4Fh: the next entry of the search found holds;
// dos_error_no_more_files after the last.
u16 dos_find_next(FoundFile *found);
// 4Ch: ends the program with the exit code.
[[noreturn]] void dos_exit(u8 code);
// INT 20h: ends the program under DOS 1.x, which has no exit code.
[[noreturn]] void dos_end_without_code();

// --- The program segment prefix and the environment -----------------------

// The 127 bytes at offset 81h of the program segment prefix.
const u8 *command_tail();
// Byte i of the environment block (entries "NAME=value" NUL, then an empty
// entry). Offsets past 32 KB read as 0.
u8 environment_byte(u16 i);

// --- The PC BIOS and the display -------------------------------------------

struct VideoState {
  u8 mode;
  u8 columns;
  u8 page;
};
struct CursorState {
  u8 row; // 0-based, as the BIOS counts
  u8 column;
  u16 type; // start line in the high byte, end line in the low byte
};
enum class Adapter : u8 {
  mda,      // monochrome display adapter
  cga,      // colour graphics adapter
  ega_mono, // EGA driving a monochrome or CGA-type monitor
  ega,      // EGA driving an enhanced colour monitor
  vga,      // VGA or MCGA
};

// INT 10h 0Fh.
VideoState bios_video_state();
// The row count the BIOS keeps at 0040h:0084h (plus one) on an EGA or VGA;
// 25 on other adapters.
u8 bios_rows();
// The display offset of the shown page, from 0040h:004Eh.
u16 bios_page_offset();
// INT 10h 1A00h, then 12h (BL 10h): which adapter and monitor.
Adapter bios_adapter();
// INT 10h 00h and 05h.
void bios_set_mode(u8 mode);
void bios_select_page(u8 page);
// INT 10h 03h, 02h and 01h.
CursorState bios_cursor(u8 page);
void bios_set_cursor_position(u8 page, u8 row, u8 column);
void bios_set_cursor_type(u16 type);
// INT 10h 06h: scrolls rows top..bottom, columns left..right (0-based) up by
// lines (0 blanks the window), filling with blanks in attr.
void bios_scroll_up(u8 lines, u8 attr, u8 top, u8 left, u8 bottom, u8 right);
// INT 10h 09h: count copies of c in attr from the page's cursor on.
void bios_write_char_attr(u8 page, u8 c, u8 attr, u16 count);
// INT 10h 0Bh, BH 0: the border (overscan) colour.
void bios_set_border(u8 colour);
// Writes count cells (chars[i], attr) into display memory at segment:offset.
// wait_retrace: a CGA, where each cell waits for a horizontal retrace until a
// vertical retrace is seen.
void write_display_cells(u16 segment, u16 offset, const u8 *chars, u16 count,
                         u8 attr, bool wait_retrace);

// INT 16h 01h/11h and 00h/10h (enhanced picks the 1xh functions).
bool bios_key_waiting(bool enhanced);
u16 bios_read_key(bool enhanced); // scan code high, character low
// 0040h:0096h and FFFFh:000Eh.
u8 bios_keyboard_flags3();
u8 bios_model_byte();

// --- The program's own memory ----------------------------------------------

// Bytes of stack left below the current position.
u16 stack_room();
