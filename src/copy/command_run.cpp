// The hand-off to the command interpreter. While it runs, the program keeps
// only its image and the texts in use; the Ctrl-Break setting, the
// critical-error vector and the cursor are the system's.
#include "copy/command_run.h"

#include "console/console.h"
#include "platform/host_notices.h"
#include "trap/failure_trap.h"

namespace {

constexpr u16 path_limit = 127;
constexpr u16 fcb_size = 37; // what the parser may write into
constexpr u8 skip_leading_separators = 0x01;

// Static, so that it lies below the stack in the memory the program keeps.
struct StartRequest {
  InterpreterTail tail;
  u8 fcb1[fcb_size], fcb2[fcb_size];
  char path[path_limit + 1];
};
StartRequest request;

bool comspec_at(u16 i) {
  static constexpr char name[] = "COMSPEC=";
  for (u16 k = 0; k < sizeof name - 1; ++k)
    if (environment_byte(static_cast<u16>(i + k)) != static_cast<u8>(name[k]))
      return false;
  return true;
}

void copy_path(char (&path)[path_limit + 1], u16 from) {
  u16 n = 0;
  for (u8 c; (c = environment_byte(static_cast<u16>(from + n))) != 0; ++n) {
    if (n == path_limit)
      fail();
    path[n] = static_cast<char>(c);
  }
  path[n] = 0;
}

// The value of the first COMSPEC entry, byte for byte, or \COMMAND.COM on
// the current drive.
void find_interpreter(char (&path)[path_limit + 1]) {
  for (u16 i = 0; environment_byte(i) != 0; ++i) {
    if (comspec_at(i)) {
      copy_path(path, static_cast<u16>(i + 8));
      return;
    }
    while (environment_byte(i) != 0)
      ++i;
  }
  static constexpr char fallback[] = "\\COMMAND.COM";
  __builtin_memcpy(path, fallback, sizeof fallback);
}

// The command word into the first block, then the next two words into the
// first and the second, each call taking the previous one's result as its
// options, as the interpreter's own loader would fill them.
void parse_fcbs(StartRequest &r) {
  __builtin_memset(r.fcb1, 0, fcb_size);
  __builtin_memset(r.fcb2, 0, fcb_size);
  const char *p = reinterpret_cast<const char *>(r.tail.bytes + 4);
  u8 result = dos_parse_file_name(p, skip_leading_separators, r.fcb1, &p);
  result = dos_parse_file_name(p, result, r.fcb1, &p);
  dos_parse_file_name(p, result, r.fcb2, &p);
}

[[noreturn]] void resize_refused(u16 error) {
  fatal(error == dos_error_arena_damaged ? Fatal::memory_arena_damaged
                                         : Fatal::memory_refused);
}

// Returns the block's size before, to ask for again afterwards.
u16 give_back_memory() {
  u16 before = program_paragraphs();
  u16 largest = 0;
  u16 error =
      dos_resize_program(paragraphs_through(string_space_end()), &largest);
  if (error != 0 && error != dos_error_no_memory)
    resize_refused(error);
  return before;
}

void take_back_memory(u16 paragraphs) {
  u16 largest = 0;
  u16 error = dos_resize_program(paragraphs, &largest);
  if (error == dos_error_no_memory)
    error = dos_resize_program(largest, &largest);
  if (error == dos_error_no_memory) {
    fail_at(RunStep::memory);
  }
  if (error != 0)
    resize_refused(error);
  limit_string_space(end_of_block(program_paragraphs()));
}

} // namespace

InterpreterTail interpreter_tail_of(Text command) {
  InterpreterTail t{};
  t.bytes[0] = static_cast<u8>(command.length + 3);
  t.bytes[1] = '/';
  t.bytes[2] = 'C';
  t.bytes[3] = ' ';
  __builtin_memcpy(t.bytes + 4, command.bytes, command.length);
  t.bytes[4 + command.length] = '\r';
  return t;
}

void run_command(Text command) {
  check_stack();
  if (command.length > command_limit) {
    fail_at(RunStep::command_length);
  }
  request.tail = interpreter_tail_of(command);
  find_interpreter(request.path);
  parse_fcbs(request);
  u16 paragraphs = give_back_memory();
  give_back_machine();
  show_cursor_for_command();
  u16 refused = dos_load_and_execute(request.path, request.tail.bytes,
                                     request.fcb1, request.fcb2);
  take_machine();
  take_cursor_after_command();
  take_back_memory(paragraphs);
  check_string_space();
  if (refused != 0) {
    note_path_step(RunStep::interpreter, request.path, refused);
    fail();
  }
}
