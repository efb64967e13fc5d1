// The contract of platform/pc.h and platform/host_notices.h: tables of
// cases, each a call (or a few) of the services and the answer they must
// give, with their errors and what they leave on the screen, in the keyboard
// buffer and in the files. The same tables run on the simulated PC (a ctest)
// and on the real services under DOSBox (PROBE.COM), so both implementations
// answer to one list.
//
// Freestanding: PROBE.COM compiles this with the DOS platform layer.
#pragma once

#include "platform/pc.h"

// What a case found, as text: numbers in hexadecimal without leading zeros,
// texts in brackets, items apart by one blank.
struct Answer {
  char text[80];
  u8 length;
};

void answer_hex(Answer &a, u32 v);
void answer_flag(Answer &a, bool b);
// At most n characters of s, fewer when a NUL or CR comes first.
void answer_text(Answer &a, const char *s, u16 n);

struct ContractCase {
  const char *name;
  const char *expected; // the answer as DOSBox 0.74-3 gives it
  void (*run)(Answer &);
};

// What a case looks at beyond the services; each run answers these from its
// own machine.
u16 probe_display_word(u16 segment, u16 offset); // character | attribute << 8
bool probe_critical_errors_come_to_program();    // INT 24h is the program's
void probe_type_key(u16 key);                    // INT 16h 05h
u8 probe_border(); // the border colour as the BIOS keeps it, 0040h:0066h
const void *probe_image_end(); // the first byte past the program's image

// The cases of host_notices.h (notice_cases.cpp), run after those of pc.h.
extern const ContractCase notice_cases[];
extern const u16 notice_case_count;

// The cases in order (a case may rely on the state its forerunners left):
// each one run and handed to report with its answer and whether it was the
// expected one. Returns the count of cases that answered otherwise.
u16 run_contract(void (*report)(const ContractCase &c, const Answer &got,
                                bool as_expected));
