// The records DOS lays out in memory for a program, field by field: the
// program segment prefix, the arena header in the paragraph below every
// memory block, and the end of the environment block. The DOS build reads
// them where DOS put them; the simulated PC builds them the same way.
#pragma once

#include <cstddef>

#include "base/types.h"

// The 256 bytes below a program's image, at offset 0 of a .COM's segment.
struct [[gnu::packed]] ProgramSegmentPrefix {
  u8 exit_call[2]; // INT 20h
  u16 memory_end;  // the first segment past the program's block
  u8 reserved_04;
  u8 dispatcher_call[5];      // a far call to DOS
  u32 terminate_address;      // INT 22h as DOS found it
  u32 break_address;          // INT 23h
  u32 critical_error_address; // INT 24h
  u16 parent;                 // the parent's PSP segment
  u8 handle_table[20];        // the job file table
  u16 environment;            // the environment block's segment
  u32 last_stack;             // SS:SP at the last INT 21h
  u16 handle_count;
  u32 handle_table_address;
  u32 previous;
  u8 reserved_3c[20];
  u8 dos_call[3]; // INT 21h, RETF
  u8 reserved_53[9];
  u8 fcb1[16];    // parsed from the first argument
  u8 fcb2[20];    // the second; the last 4 bytes overlap the tail
  u8 tail_length; // the tail's characters, CR not counted
  u8 tail[127];   // the characters and a CR
};
static_assert(sizeof(ProgramSegmentPrefix) == 0x100);
static_assert(offsetof(ProgramSegmentPrefix, memory_end) == 0x02);
static_assert(offsetof(ProgramSegmentPrefix, terminate_address) == 0x0A);
static_assert(offsetof(ProgramSegmentPrefix, critical_error_address) == 0x12);
static_assert(offsetof(ProgramSegmentPrefix, parent) == 0x16);
static_assert(offsetof(ProgramSegmentPrefix, handle_table) == 0x18);
static_assert(offsetof(ProgramSegmentPrefix, environment) == 0x2C);
static_assert(offsetof(ProgramSegmentPrefix, handle_count) == 0x32);
static_assert(offsetof(ProgramSegmentPrefix, dos_call) == 0x50);
static_assert(offsetof(ProgramSegmentPrefix, fcb1) == 0x5C);
static_assert(offsetof(ProgramSegmentPrefix, fcb2) == 0x6C);
static_assert(offsetof(ProgramSegmentPrefix, tail_length) == 0x80);
static_assert(offsetof(ProgramSegmentPrefix, tail) == 0x81);

// The paragraph below every memory block (a memory control block).
struct [[gnu::packed]] ArenaHeader {
  u8 kind;        // 'M', or 'Z' for the last block of the arena
  u16 owner;      // the owning program's PSP segment; 0 when free
  u16 paragraphs; // the block's size, this header not counted
  u8 reserved[3];
  char name[8]; // the owner's name from DOS 4 on, NUL-padded
};
static_assert(sizeof(ArenaHeader) == 16);
static_assert(offsetof(ArenaHeader, owner) == 1);
static_assert(offsetof(ArenaHeader, paragraphs) == 3);
static_assert(offsetof(ArenaHeader, name) == 8);

// The environment block is NAME=value strings, each ending in a NUL, then
// an empty string; from DOS 3 on, this record follows, then the program's
// full path ending in a NUL.
struct [[gnu::packed]] EnvironmentEnd {
  u8 empty_string;   // the NUL that ends the strings
  u16 strings_after; // 1: the program's path
};
static_assert(sizeof(EnvironmentEnd) == 3);
static_assert(offsetof(EnvironmentEnd, strings_after) == 1);
