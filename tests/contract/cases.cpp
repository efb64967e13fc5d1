// The cases of the platform contract for pc.h; those of host_notices.h are
// in notice_cases.cpp. The machine they expect is the one
// tests/contract/machine describes: started from C:\ with the command tail
// " C:\PROBE.TXT", C:\IN.TXT holding "ABC", C:\SUB\X.TXT holding "xy", a
// drive A:, standard input and output on the console, COMSPEC the
// emulator's Z:\COMMAND.COM, an 80x25 colour text screen on a VGA, an
// empty keyboard buffer.
#include "contract/contract.h"

namespace {

constexpr char digits[] = "0123456789ABCDEF";

template <std::size_t N> constexpr u16 count_of(const ContractCase (&)[N]) {
  return N;
}

void put(Answer &a, char c) {
  if (a.length < sizeof a.text - 1)
    a.text[a.length++] = c;
}

void start_item(Answer &a) {
  if (a.length != 0)
    put(a, ' ');
}

// What the cases hand on to those after them.
u16 file;
u16 nul;
u16 start_paragraphs;
u16 needed_paragraphs;

// Sizes the compiler cannot see, so that the memory functions stay calls.
volatile u16 six = 6, three = 3;

const char parse_text[] = "Copy A:FILE.TXT C:\\FILES";

// 29h on text into fcb (an empty one unless given): AL, the FCB's drive
// and name, and how far the parse went.
void answer_parse(Answer &a, const char *text, u8 options, u8 *fcb) {
  const char *rest = text;
  u8 al = dos_parse_file_name(text, options, fcb, &rest);
  answer_hex(a, al);
  answer_hex(a, fcb[0]);
  answer_text(a, reinterpret_cast<const char *>(fcb + 1), 11);
  answer_hex(a, static_cast<u32>(rest - text));
}

void answer_parse(Answer &a, const char *text, u8 options) {
  u8 fcb[37] = {};
  answer_parse(a, text, options, fcb);
}

void answer_read(Answer &a, u16 handle) {
  char buffer[8] = {};
  u16 count = 0xFFFF;
  answer_hex(a, dos_read(handle, buffer, sizeof buffer, &count));
  answer_hex(a, count);
  if (count != 0 && count <= sizeof buffer)
    answer_text(a, buffer, count);
}

// The error of opening path to read; a file that opens is closed again.
void answer_open(Answer &a, const char *path) {
  u16 h = 0;
  u16 error = dos_open(path, 0x40, &h);
  if (error == 0)
    dos_close(h);
  answer_hex(a, error);
}

void answer_file(Answer &a, const char *path) {
  u16 h = 0;
  answer_hex(a, dos_open(path, 0x40, &h));
  answer_read(a, h);
  dos_close(h);
}

// The device information word of name opened, or the error of its open.
void answer_device(Answer &a, const char *name) {
  u16 h = 0, info = 0;
  u16 error = dos_open(name, 0x40, &h);
  if (error == 0) {
    dos_get_device_info(h, &info);
    dos_close(h);
  }
  answer_hex(a, error ? error : info);
}

void answer_device_info(Answer &a, u16 handle) {
  u16 info = 0;
  answer_hex(a, dos_get_device_info(handle, &info));
  answer_hex(a, info);
}

void answer_cursor(Answer &a, u8 page) {
  CursorState c = bios_cursor(page);
  answer_hex(a, c.row);
  answer_hex(a, c.column);
}

// A cell of the colour text screen's page 0, rows and columns from 0.
void answer_cell(Answer &a, u8 row, u8 column) {
  answer_hex(
      a, probe_display_word(0xB800, static_cast<u16>((row * 80 + column) * 2)));
}

// Starts the program at path with command as its tail.
u16 exec_command(const char *path, const char *command) {
  static u8 tail[128];
  static const u8 blank_fcb[16] = {};
  u16 n = 0;
  while (command[n] != 0 && n < 126) {
    tail[n + 1] = static_cast<u8>(command[n]);
    ++n;
  }
  tail[0] = static_cast<u8>(n);
  tail[n + 1] = '\r';
  return dos_load_and_execute(path, tail, blank_fcb, blank_fcb);
}

// The interpreter copies IN.TXT, so that its run shows in the files.
u16 exec(const char *path) {
  return exec_command(path, "/C COPY C:\\IN.TXT C:\\EXEC.TXT >NUL");
}

void type(u16 key) { probe_type_key(key); }

// --- MS-DOS ------------------------------------------------------------

const ContractCase dos_cases[] = {
    {"version", "5 0",
     [](Answer &a) {
       DosVersion v = dos_version();
       answer_hex(a, v.major);
       answer_hex(a, v.minor);
     }},
    // The clock moves, so the case asks for a date and time that DOS
    // could hold, and a second reading no earlier than the first.
    {"date_and_time", "1 1",
     [](Answer &a) {
       DosDateAndTime t = dos_date_and_time(), later = dos_date_and_time();
       answer_flag(a, t.year >= 1980 && t.year <= 2099 && t.month >= 1 &&
                          t.month <= 12 && t.day >= 1 && t.day <= 31 &&
                          t.hour < 24 && t.minute < 60 && t.second < 60);
       const u16 first[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
       const u16 second[] = {later.year, later.month,  later.day,
                             later.hour, later.minute, later.second};
       int i = 0;
       while (i < 5 && first[i] == second[i])
         ++i;
       answer_flag(a, second[i] >= first[i]);
     }},
    {"current_drive", "2",
     [](Answer &a) { answer_hex(a, dos_current_drive()); }},
    {"current_directory_of_c", "0 []",
     [](Answer &a) {
       char dir[64] = {'?', '?'};
       answer_hex(a, dos_current_directory(3, dir));
       answer_text(a, dir, sizeof dir);
     }},
    {"current_directory_of_current_drive", "0 []",
     [](Answer &a) {
       char dir[64] = {'?', '?'};
       answer_hex(a, dos_current_directory(0, dir));
       answer_text(a, dir, sizeof dir);
     }},
    {"current_directory_of_absent_drive", "F",
     [](Answer &a) {
       char dir[64] = {};
       answer_hex(a, dos_current_directory(24, dir));
     }},
    {"device_info_of_console_input", "0 80D3",
     [](Answer &a) { answer_device_info(a, 0); }},
    {"device_info_of_console_output", "0 80D3",
     [](Answer &a) { answer_device_info(a, 1); }},
    {"open_missing_file", "2",
     [](Answer &a) {
       u16 h = 0;
       answer_hex(a, dos_open("NOSUCH.TXT", 0x40, &h));
     }},
    {"open_in_missing_directory", "3",
     [](Answer &a) {
       u16 h = 0;
       answer_hex(a, dos_open("NOSUCH\\IN.TXT", 0x40, &h));
     }},
    {"open_on_absent_drive", "3",
     [](Answer &a) {
       u16 h = 0;
       answer_hex(a, dos_open("Q:\\IN.TXT", 0x40, &h));
     }},
    {"open_with_bad_access_code", "5", // MS-DOS: Ch
     [](Answer &a) {
       u16 h = 0;
       answer_hex(a, dos_open("IN.TXT", 0x43, &h));
     }},
    {"open_directory", "5",
     [](Answer &a) {
       u16 h = 0;
       answer_hex(a, dos_open("C:\\SUB", 0x40, &h));
     }},
    // A path is made whole before it is looked for: "." and ".." (and
    // "...", two up) taken out, each name cut to 8.3; a second dot is no
    // such file in the last name and no such path before it.
    {"open_paths_made_whole", "0 0 0 0 0 2 3 2",
     [](Answer &a) {
       static const char *const paths[] = {
           "SUB\\..\\IN.TXT",   "C:\\SUB\\.\\X.TXT", "C:\\SUB\\...\\IN.TXT",
           "C:\\SUB\\X.TXTABC", "C:\\..\\IN.TXT",    "C:\\A.B.C",
           "C:\\A.B.C\\IN.TXT", "C:\\SUB\\X.TXT."};
       for (const char *path : paths)
         answer_open(a, path);
     }},
    // DOSBox drops the blanks of a path before it makes it whole.
    {"open_paths_with_blanks", "0 0 0 0 0 0 0 0",
     [](Answer &a) {
       static const char *const paths[] = {
           "C:\\ \\IN.TXT",        "C:\\SUB\\. \\X.TXT",  "C:\\SUB\\ X.TXT",
           "C:\\S UB\\X.TXT",      "C:\\SUB\\X.TX T",     "C:\\\\IN.TXT",
           "C:\\SUB\\.. \\IN.TXT", "C:\\SUB\\.\\.\\X.TXT"};
       for (const char *path : paths)
         answer_open(a, path);
     }},
    // A device is found in a directory that is there; patterns, names DOS
    // cannot hold and a file taken for a directory are not found.
    {"open_odd_paths", "3 2 2 3 5 0 0 0 3 3",
     [](Answer &a) {
       static const char *const paths[] = {
           "C:\\NOSUCH\\NUL",   "C:\\*.TXT",    "C:\\IN+.TXT",  "C:\\A|B",
           "C:\\SUB\\",         "c:in.txt",     "C:SUB\\X.TXT", "C:\\IN.TXT\\",
           "C:\\SUB\\X.TXT\\Y", "C:\\S*\\X.TXT"};
       for (const char *path : paths)
         answer_open(a, path);
     }},
    {"open_long_typed_paths", "0 0 3 3",
     [](Answer &a) {
       // "\\SUB\\.." repeated, then "\\IN.TXT": C:\\IN.TXT, typed in 78 to
       // 81 characters after the drive; DOS refuses 80 and more.
       static char path[100];
       for (unsigned extra = 1; extra <= 4; ++extra) {
         unsigned n = 0;
         path[n++] = 'C';
         path[n++] = ':';
         for (unsigned k = 0; k < 10; ++k)
           for (const char *p = "\\SUB\\.."; *p != 0; ++p)
             path[n++] = *p;
         for (unsigned k = 0; k < extra; ++k)
           path[n++] = '\\';
         for (const char *p = "\\IN.TXT"; *p != 0; ++p)
           path[n++] = *p;
         path[n] = 0;
         answer_open(a, path);
       }
     }},
    {"open_lower_case_relative_name", "0 0 2 [xy]",
     [](Answer &a) { answer_file(a, "sub\\x.txt"); }},
    // One handle is the report's, which PROBE.COM keeps open.
    {"open_until_no_handle_is_free", "E 4 0",
     [](Answer &a) {
       u16 handles[24];
       u16 opened = 0, error = 0;
       while (opened < 24 &&
              (error = dos_open("IN.TXT", 0x40, &handles[opened])) == 0)
         ++opened;
       answer_hex(a, opened);
       answer_hex(a, error);
       u16 refused = 0;
       while (opened > 0)
         refused = static_cast<u16>(refused | dos_close(handles[--opened]));
       answer_hex(a, refused);
     }},
    {"device_info_of_handles_2_3_4", "0 80D3 0 80D3 0 80D3",
     [](Answer &a) {
       answer_device_info(a, 2);
       answer_device_info(a, 3);
       answer_device_info(a, 4);
     }},
    {"open_file", "0",
     [](Answer &a) { answer_hex(a, dos_open("IN.TXT", 0x40, &file)); }},
    {"device_info_of_file_on_c", "0 2",
     [](Answer &a) { answer_device_info(a, file); }},
    {"read_file", "0 3 [ABC]", [](Answer &a) { answer_read(a, file); }},
    {"read_at_end", "0 0", [](Answer &a) { answer_read(a, file); }},
    {"write_to_file_opened_for_reading", "5",
     [](Answer &a) {
       u16 count = 0;
       answer_hex(a, dos_write(file, "x", 1, &count));
     }},
    {"close_file", "0", [](Answer &a) { answer_hex(a, dos_close(file)); }},
    {"close_closed_handle", "6",
     [](Answer &a) { answer_hex(a, dos_close(file)); }},
    {"read_closed_handle", "6",
     [](Answer &a) {
       char b[2];
       u16 count = 0;
       answer_hex(a, dos_read(file, b, sizeof b, &count));
     }},
    {"device_info_of_closed_handle", "6",
     [](Answer &a) {
       u16 info = 0;
       answer_hex(a, dos_get_device_info(file, &info));
     }},
    {"open_nul", "0 0 8084",
     [](Answer &a) {
       answer_hex(a, dos_open("NUL", 0x40, &nul));
       answer_device_info(a, nul);
     }},
    {"set_nul_raw", "0",
     [](Answer &a) {
       u16 info = 0;
       dos_get_device_info(nul, &info);
       answer_hex(a, dos_set_device_info(nul, static_cast<u16>(info | 0x20)));
     }},
    {"read_nul", "0 4 0",
     [](Answer &a) {
       u8 b[4] = {1, 1, 1, 1};
       u16 count = 0;
       answer_hex(a, dos_read(nul, b, sizeof b, &count));
       answer_hex(a, count);
       answer_hex(a, u32{b[0]} | b[1] | b[2] | b[3]);
       dos_close(nul);
     }},
    // A device is found by its base name, in any directory there; the others
    // are files not found.
    {"open_devices", "80D3 80D3 8084 2 80A0",
     [](Answer &a) {
       static const char *const names[] = {"CON", "con.txt", "C:\\SUB\\NUL.LST",
                                           "AUX", "PRN"};
       for (const char *name : names)
         answer_device(a, name);
     }},
    {"open_more_devices", "2 2 2 2 2 80A0 2 2",
     [](Answer &a) {
       static const char *const names[] = {"CLOCK$", "COM1", "COM2", "COM3",
                                           "COM4",   "LPT1", "LPT2", "LPT3"};
       for (const char *name : names)
         answer_device(a, name);
     }},
    {"read_console_line", "0 4 [hi] D A 1E68 1E69 B 0",
     [](Answer &a) {
       bios_scroll_up(0, 0x1E, 10, 0, 10, 79);
       bios_set_cursor_position(0, 10, 0);
       type(0x2368); // h
       type(0x1769); // i
       type(0x1C0D); // Enter
       u8 b[8] = {};
       u16 count = 0;
       answer_hex(a, dos_read(0, b, sizeof b, &count));
       answer_hex(a, count);
       answer_text(a, reinterpret_cast<const char *>(b), 2);
       answer_hex(a, b[2]);
       answer_hex(a, b[3]);
       answer_cell(a, 10, 0); // the line as echoed
       answer_cell(a, 10, 1);
       answer_cursor(a, 0);
     }},
    {"break_checking", "0 1 0",
     [](Answer &a) {
       u8 saved = dos_get_break_checking();
       answer_hex(a, saved);
       dos_set_break_checking(1);
       answer_hex(a, dos_get_break_checking());
       dos_set_break_checking(saved);
       answer_hex(a, dos_get_break_checking());
     }},
    {"critical_error_handling", "0 1 0",
     [](Answer &a) {
       answer_flag(a, probe_critical_errors_come_to_program());
       take_critical_error_handling();
       answer_flag(a, probe_critical_errors_come_to_program());
       give_back_critical_error_handling();
       answer_flag(a, probe_critical_errors_come_to_program());
     }},
    {"command_tail", "[ C:\\PROBE.TXT]",
     [](Answer &a) {
       answer_text(a, reinterpret_cast<const char *>(command_tail()), 126);
     }},
    {"comspec", "[Z:\\COMMAND.COM]",
     [](Answer &a) {
       char value[64] = {};
       u16 i = 0;
       while (environment_byte(i) != 0) {
         bool comspec = true;
         for (u16 k = 0; k < 8; ++k)
           comspec = comspec && environment_byte(static_cast<u16>(i + k)) ==
                                    static_cast<u8>("COMSPEC="[k]);
         u16 end = i;
         while (environment_byte(end) != 0)
           ++end;
         for (u16 k = static_cast<u16>(i + 8), n = 0;
              comspec && k < end && n < 63; ++k)
           value[n++] = static_cast<char>(environment_byte(k));
         i = static_cast<u16>(end + 1);
       }
       answer_text(a, value, sizeof value);
     }},
    {"environment_past_32k", "0",
     [](Answer &a) { answer_hex(a, environment_byte(0x9000)); }},
    {"program_path_after_environment", "1 0 [T:\\PROBE.COM]",
     [](Answer &a) {
       u16 i = 0;
       auto at = [](u16 k) { return environment_byte(k); };
       while (at(i) != 0 || at(static_cast<u16>(i + 1)) != 0)
         ++i;
       i = static_cast<u16>(i + 2);
       answer_hex(a, at(i));
       answer_hex(a, at(static_cast<u16>(i + 1)));
       char path[80] = {};
       for (u16 n = 0; n < 79; ++n)
         path[n] = static_cast<char>(at(static_cast<u16>(i + 2 + n)));
       answer_text(a, path, sizeof path);
     }},
    {"parse_first_word", "0 0 [COPY       ] 4",
     [](Answer &a) { answer_parse(a, parse_text, 0x01); }},
    {"parse_drive_and_name", "0 1 [FILE    TXT] B",
     [](Answer &a) { answer_parse(a, parse_text + 4, 0x00); }},
    {"parse_takes_backslash_into_name", "0 3 [\\FILES     ] 9",
     [](Answer &a) { answer_parse(a, parse_text + 15, 0x00); }},
    {"parse_absent_drive", "FF 0 [X       TXT] 7",
     [](Answer &a) { answer_parse(a, "Q:X.TXT", 0x00); }},
    {"parse_wildcards", "1 0 [????????T?T] 5",
     [](Answer &a) { answer_parse(a, "*.T?T", 0x00); }},
    {"parse_keeps_name_without_one", "0 0 [OLD     BAK] 4",
     [](Answer &a) {
       u8 fcb[37] = {0, 'O', 'L', 'D', ' ', ' ', ' ', ' ', ' ', 'T', 'X', 'T'};
       answer_parse(a, ".BAK", 0x04, fcb);
     }},
    {"parse_skips_one_leading_separator", "0 0 [           ] 1",
     [](Answer &a) { answer_parse(a, ",;=A.B", 0x01); }},
    {"parse_stops_after_eight_characters", "0 0 [ABCDEFGH   ] 8",
     [](Answer &a) { answer_parse(a, "ABCDEFGHIJ.TXTX", 0x00); }},
    {"parse_upper_cases", "0 1 [FILE    TXT] A",
     [](Answer &a) { answer_parse(a, "a:file.txt", 0x00); }},
    {"parse_star_fills_with_question_marks", "1 0 [AB?????????] 5",
     [](Answer &a) { answer_parse(a, "AB*.*", 0x00); }},
    {"block_holds_image", "1",
     [](Answer &a) {
       start_paragraphs = program_paragraphs();
       needed_paragraphs = paragraphs_through(probe_image_end());
       answer_flag(a, start_paragraphs > needed_paragraphs);
     }},
    {"end_of_block_covers_image", "1",
     [](Answer &a) {
       answer_flag(a,
                   static_cast<const u8 *>(end_of_block(needed_paragraphs)) >=
                       static_cast<const u8 *>(probe_image_end()));
     }},
    {"shrink_block", "0 1",
     [](Answer &a) {
       u16 largest = 0;
       answer_hex(a, dos_resize_program(needed_paragraphs, &largest));
       answer_flag(a, program_paragraphs() == needed_paragraphs);
     }},
    {"run_interpreter", "0 12345678",
     [](Answer &a) {
       // DOS may hand the registers back as the child left them.
       volatile u32 canary = 0x12345678;
       answer_hex(a, exec("Z:\\COMMAND.COM"));
       answer_hex(a, canary);
     }},
    {"interpreter_copied_file", "0 0 3 [ABC]",
     [](Answer &a) { answer_file(a, "C:\\EXEC.TXT"); }},
    // The interpreter's redirections: a name's final colon dropped, a
    // quoted source, a pipe that ends the command.
    {"interpreter_redirections",
     "0 0 0 8 [ IN.TXT] 0 0 0 3 [ABC] 0 0 0 8 [ IN.TXT]",
     [](Answer &a) {
       static const char *const commands[] = {
           "/C COPY C:\\IN.TXT C:\\R1.TXT >C:\\OUT1.TXT:",
           "/C COPY \"C:\\IN.TXT\" C:\\R2.TXT >C:\\OUT2.TXT",
           "/C COPY C:\\IN.TXT C:\\R3.TXT >C:\\OUT3.TXT | REM"};
       static const char *const files[] = {"C:\\OUT1.TXT", "C:\\R2.TXT",
                                           "C:\\OUT3.TXT"};
       for (u16 i = 0; i < 3; ++i) {
         answer_hex(a, exec_command("Z:\\COMMAND.COM", commands[i]));
         answer_file(a, files[i]);
       }
     }},
    {"run_missing_program", "2",
     [](Answer &a) { answer_hex(a, exec("C:\\NOSUCH.COM")); }},
    {"run_program_in_missing_directory", "2",
     [](Answer &a) { answer_hex(a, exec("C:\\NOSUCH\\X.COM")); }},
    {"run_program_on_absent_drive", "2",
     [](Answer &a) { answer_hex(a, exec("Q:\\X.COM")); }},
    {"grow_block_back", "0 1",
     [](Answer &a) {
       u16 largest = 0;
       answer_hex(a, dos_resize_program(start_paragraphs, &largest));
       answer_flag(a, program_paragraphs() == start_paragraphs);
     }},
    {"grow_block_too_far", "8 1 0 1",
     [](Answer &a) {
       u16 largest = 0;
       answer_hex(a, dos_resize_program(0xFFFF, &largest));
       // A .COM starts with all the memory there is.
       answer_flag(a, largest == start_paragraphs);
       answer_hex(a, dos_resize_program(largest, &largest));
       answer_flag(a, dos_resize_program(start_paragraphs, &largest) == 0 &&
                          program_paragraphs() == start_paragraphs);
     }},
    {"stack_room", "1",
     [](Answer &a) {
       u16 room = stack_room();
       answer_flag(a, room > 256 && room < 0x8000);
     }},
    {"memmove_up", "[ABABCDEFIJ]",
     [](Answer &a) {
       char s[12] = "ABCDEFGHIJ";
       __builtin_memmove(s + 2, s, six);
       answer_text(a, s, 10);
     }},
    {"memmove_down_and_memset", "[CDEFGHGHIJ] [zzzFGHGHIJ]",
     [](Answer &a) {
       char s[12] = "ABCDEFGHIJ";
       __builtin_memmove(s, s + 2, six);
       answer_text(a, s, 10);
       __builtin_memset(s, 'z', three);
       answer_text(a, s, 10);
     }},
    {"memcmp", "1 1 1",
     [](Answer &a) {
       answer_flag(a, __builtin_memcmp("ABC", "ABD", three) < 0);
       answer_flag(a, __builtin_memcmp("ABD", "ABC", three) > 0);
       answer_flag(a, __builtin_memcmp("ABC", "ABC", three) == 0);
     }},
};

// --- Directory searches ------------------------------------------------

// The entries a search finds, each "[NAME] size attributes" (a directory's
// size left out: DOSBox gives the host's), then the error that ended it; at
// most four.
void answer_search(Answer &a, const char *pattern, u8 attributes) {
  FoundFile found{};
  u16 error = dos_find_first(&found, pattern, attributes);
  for (int n = 0; error == 0 && n < 4; ++n) {
    answer_text(a, found.name, sizeof found.name);
    if (!(found.attributes & attribute_directory))
      answer_hex(a, found.size);
    answer_hex(a, found.attributes);
    error = dos_find_next(&found);
  }
  answer_hex(a, error);
}

const ContractCase search_cases[] = {
    {"find_files", "[X.TXT] 2 20 12",
     [](Answer &a) { answer_search(a, "C:\\SUB\\*.*", 0); }},
    {"find_files_and_directories", "[.] 10 [..] 10 [X.TXT] 2 20 12",
     [](Answer &a) { answer_search(a, "C:\\SUB\\*.*", attribute_directory); }},
    {"find_lower_case_pattern", "[X.TXT] 2 20 12",
     [](Answer &a) { answer_search(a, "c:\\sub\\?.t*", 0); }},
    {"find_nothing", "12",
     [](Answer &a) { answer_search(a, "C:\\SUB\\*.BAK", 0); }},
    {"find_in_missing_directory", "3",
     [](Answer &a) { answer_search(a, "C:\\NODIR\\*.*", 0); }},
    {"find_next_after_the_end", "12 12",
     [](Answer &a) {
       FoundFile found{};
       dos_find_first(&found, "C:\\SUB\\X.TXT", 0);
       answer_hex(a, dos_find_next(&found));
       answer_hex(a, dos_find_next(&found));
     }},
};

// --- The PC BIOS and the display ----------------------------------------

const ContractCase bios_cases[] = {
    {"video_state", "3 50 0",
     [](Answer &a) {
       VideoState v = bios_video_state();
       answer_hex(a, v.mode);
       answer_hex(a, v.columns);
       answer_hex(a, v.page);
     }},
    {"rows", "19", [](Answer &a) { answer_hex(a, bios_rows()); }},
    {"adapter", "4",
     [](Answer &a) { answer_hex(a, static_cast<u8>(bios_adapter())); }},
    {"page_offset", "0", [](Answer &a) { answer_hex(a, bios_page_offset()); }},
    {"keyboard_flags3", "10",
     [](Answer &a) { answer_hex(a, bios_keyboard_flags3()); }},
    {"model_byte", "FC", [](Answer &a) { answer_hex(a, bios_model_byte()); }},
    {"set_cursor", "2000 7 9 D0E",
     [](Answer &a) {
       bios_set_cursor_type(0x2000); // hidden
       answer_hex(a, bios_cursor(0).type);
       bios_set_cursor_type(0x0D0E);
       bios_set_cursor_position(0, 7, 9);
       answer_cursor(a, 0);
       answer_hex(a, bios_cursor(0).type);
       bios_set_cursor_type(0x0607);
     }},
    {"cursor_of_each_page", "3 4 7 9",
     [](Answer &a) {
       bios_set_cursor_position(1, 3, 4);
       answer_cursor(a, 1);
       answer_cursor(a, 0);
     }},
    {"scroll_blanks_window", "1E20 1E20",
     [](Answer &a) {
       bios_scroll_up(0, 0x1E, 0, 0, 24, 79);
       answer_cell(a, 0, 0);
       answer_cell(a, 24, 79);
     }},
    {"write_char_attr_leaves_cursor", "4F57 4F57 1E20 7 9",
     [](Answer &a) {
       bios_write_char_attr(0, 'W', 0x4F, 3);
       answer_cell(a, 7, 9);
       answer_cell(a, 7, 11);
       answer_cell(a, 7, 12);
       answer_cursor(a, 0);
     }},
    {"display_cells", "2A77 3B77 1E20",
     [](Answer &a) {
       const u8 cells[] = {'s', 'l', 'o', 'w'};
       write_display_cells(0xB800, 160 * 2, cells, 4, 0x2A, true);
       write_display_cells(0xB800, 160 * 3, cells + 1, 3, 0x3B, false);
       answer_cell(a, 2, 3);
       answer_cell(a, 3, 2);
       answer_cell(a, 3, 3);
     }},
    {"write_char_attr_runs_on_to_next_row", "4E2A 4E2A 4E2A 1E20 8 4E",
     [](Answer &a) {
       bios_set_cursor_position(0, 8, 78);
       bios_write_char_attr(0, '*', 0x4E, 3);
       answer_cell(a, 8, 78);
       answer_cell(a, 8, 79);
       answer_cell(a, 9, 0);
       answer_cell(a, 9, 1);
       answer_cursor(a, 0);
       bios_set_cursor_position(0, 7, 9);
     }},
    {"scroll_moves_rows_in_window", "1758 1E20 7020 1E20 4F57",
     [](Answer &a) {
       bios_set_cursor_position(0, 6, 10);
       bios_write_char_attr(0, 'X', 0x17, 1);
       bios_scroll_up(1, 0x70, 3, 8, 6, 12);
       answer_cell(a, 5, 10);
       answer_cell(a, 6, 7); // left of the window
       answer_cell(a, 6, 10);
       answer_cell(a, 6, 13); // right of it
       answer_cell(a, 7, 10); // below it: a W of the case before
     }},
    {"console_write_shows", "0 2 1E6F 1E6B A 2",
     [](Answer &a) {
       bios_set_cursor_position(0, 10, 0);
       u16 count = 0;
       answer_hex(a, dos_write(1, "ok", 2, &count));
       answer_hex(a, count);
       answer_cell(a, 10, 0);
       answer_cell(a, 10, 1);
       answer_cursor(a, 0);
     }},
    {"direct_console_output", "1E5A A 3",
     [](Answer &a) {
       dos_direct_console_output('Z');
       answer_cell(a, 10, 2);
       answer_cursor(a, 0);
     }},
    {"bell_leaves_screen", "1E20 A 3",
     [](Answer &a) {
       dos_direct_console_output(7);
       answer_cell(a, 10, 3);
       answer_cursor(a, 0);
     }},
    {"set_border", "5 1A 0",
     [](Answer &a) {
       static constexpr u8 colours[] = {5, 0x1A, 0};
       for (u8 colour : colours) {
         bios_set_border(colour);
         answer_hex(a, probe_border());
       }
     }},
    {"select_page", "1 1000 0 0",
     [](Answer &a) {
       bios_select_page(1);
       answer_hex(a, bios_video_state().page);
       answer_hex(a, bios_page_offset());
       bios_select_page(0);
       answer_hex(a, bios_video_state().page);
       answer_hex(a, bios_page_offset());
     }},
    {"no_key_waiting", "0",
     [](Answer &a) { answer_flag(a, bios_key_waiting(false)); }},
    {"keys_typed", "1 1071 1 3B00 0",
     [](Answer &a) {
       type(0x1071); // q
       type(0x3B00); // F1
       answer_flag(a, bios_key_waiting(false));
       answer_hex(a, bios_read_key(false));
       answer_flag(a, bios_key_waiting(true));
       answer_hex(a, bios_read_key(true));
       answer_flag(a, bios_key_waiting(true));
     }},
    {"keypad_enter_for_old_functions", "1C0D E00D",
     [](Answer &a) {
       type(0xE00D);
       answer_hex(a, bios_read_key(false));
       type(0xE00D);
       answer_hex(a, bios_read_key(true));
     }},
    {"f11_for_old_functions", "0 8500 1E61",
     [](Answer &a) {
       type(0x8500);
       answer_flag(a, bios_key_waiting(false));
       type(0x8500);
       answer_hex(a, bios_read_key(true));
       type(0x8500);
       type(0x1E61); // a
       answer_hex(a, bios_read_key(false));
     }},
    {"alt_keys_marked_f0", "1A00 1E61 0",
     [](Answer &a) {
       type(0x1AF0); // Alt-[ as the BIOS stores it
       answer_hex(a, bios_read_key(true));
       type(0x1AF0);
       type(0x1E61);
       answer_hex(a, bios_read_key(false));
       type(0x1AF0);
       answer_flag(a, bios_key_waiting(false));
     }},
    // Last: a mode set clears the screen the cases above looked at.
    {"set_mode", "1 28 0 0 720 0 0 19 3 50",
     [](Answer &a) {
       bios_set_mode(1);
       VideoState v = bios_video_state();
       answer_hex(a, v.mode);
       answer_hex(a, v.columns);
       answer_hex(a, v.page);
       answer_hex(a, bios_page_offset());
       answer_hex(a, probe_display_word(0xB800, 0));
       answer_cursor(a, 0);
       answer_hex(a, bios_rows());
       bios_set_mode(3);
       answer_hex(a, bios_video_state().mode);
       answer_hex(a, bios_video_state().columns);
     }},
    {"set_mode_7", "7 50 0 19 4 720 74D 1E4D 3",
     [](Answer &a) {
       bios_set_mode(7);
       VideoState v = bios_video_state();
       answer_hex(a, v.mode);
       answer_hex(a, v.columns);
       answer_hex(a, bios_page_offset());
       answer_hex(a, bios_rows());
       answer_hex(a, static_cast<u8>(bios_adapter()));
       answer_hex(a, probe_display_word(0xB000, 2));
       bios_write_char_attr(0, 'M', 0x07, 1);
       answer_hex(a, probe_display_word(0xB000, 0));
       const u8 m = 'M';
       write_display_cells(0xB000, 2, &m, 1, 0x1E, false);
       answer_hex(a, probe_display_word(0xB000, 2));
       bios_set_mode(3);
       answer_hex(a, bios_video_state().mode);
     }},
    {"cursor_type_after_mode_set", "607",
     [](Answer &a) {
       bios_set_cursor_type(0x2000);
       bios_set_mode(3);
       answer_hex(a, bios_cursor(0).type);
     }},
};

u16 run_cases(const ContractCase *cases, u16 count,
              void (*report)(const ContractCase &, const Answer &, bool)) {
  u16 failed = 0;
  for (u16 n = 0; n < count; ++n) {
    const ContractCase &c = cases[n];
    Answer a{};
    c.run(a);
    a.text[a.length] = 0;
    const char *want = c.expected;
    u16 i = 0;
    while (i < a.length && want[i] == a.text[i])
      ++i;
    bool same = i == a.length && want[i] == 0;
    failed = static_cast<u16>(failed + !same);
    report(c, a, same);
  }
  return failed;
}

} // namespace

void answer_hex(Answer &a, u32 v) {
  start_item(a);
  char s[8];
  int n = 0;
  do {
    s[n++] = digits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n > 0)
    put(a, s[--n]);
}

void answer_flag(Answer &a, bool b) { answer_hex(a, b ? 1 : 0); }

void answer_text(Answer &a, const char *s, u16 n) {
  start_item(a);
  put(a, '[');
  for (u16 i = 0; i < n && s[i] != 0 && s[i] != '\r'; ++i)
    put(a, s[i]);
  put(a, ']');
}

u16 run_contract(void (*report)(const ContractCase &c, const Answer &got,
                                bool as_expected)) {
  return static_cast<u16>(
      run_cases(dos_cases, count_of(dos_cases), report) +
      run_cases(search_cases, count_of(search_cases), report) +
      run_cases(bios_cases, count_of(bios_cases), report) +
      run_cases(notice_cases, notice_case_count, report));
}
