// The DOS rules that every service of the simulated PC shares: the one
// upper-case rule, the bytes a name may hold, the devices, and the table of
// what the machine flavours do differently.
#pragma once

#include <string>

#include "platform/pc.h"

namespace sim {

// Whose answers the machine gives where DOSBox and MS-DOS differ.
enum class Flavour { dosbox, ms_dos };

// One row per flavour; each column is one point where the two differ.
struct FlavourRules {
  // Path names lose their blanks (DOSBox) or keep them (MS-DOS).
  bool drops_blanks;
  // Reads from NUL give as many zero bytes as asked for (DOSBox) or none,
  // the end of input (MS-DOS).
  bool nul_reads_zeros;
  // 4401h on a device stores the new low byte (MS-DOS) or keeps the word
  // (DOSBox).
  bool stores_device_bits;
  // 29h parses with DOSBox's rules (true) or MS-DOS's.
  bool dosbox_file_name_parser;
  // The built-in COPY takes /V anywhere its switch scan finds it (MS-DOS);
  // DOSBox's COPY refuses it, and takes the command only with a " /V" word
  // taken out first, as the DOSBox runs' interpreter does.
  bool copy_knows_verify;
  // What an open with an access code DOS does not know answers: 5 (DOSBox)
  // or 12, invalid access (MS-DOS).
  u16 unknown_access_error;
  // Load-and-execute refuses a program it cannot find as "file not found"
  // whatever was missing (DOSBox), or tells a missing drive or directory
  // apart (MS-DOS).
  bool exec_says_file_not_found;
  // Handles 3 and 4 are CON, as DOSBox's shell opens them (DOSBox), or AUX
  // and PRN (MS-DOS).
  bool standard_aux_is_console;
};

const FlavourRules &rules_of(Flavour flavour);

// DOS upper-cases a to z, and from 80h up what the code page in use makes
// capitals of (code_page.h). Inline: every byte of every path passes here.
char upper_from_code_page(char c);
inline char upper(char c) {
  if (static_cast<unsigned char>(c) >= 0x80)
    return upper_from_code_page(c);
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string upper(std::string s);

// A byte DOS lets stand in a path name, wildcards and the dot included
// (blanks too; the flavour says whether they stay).
bool path_byte(unsigned char c);

// The DOS name a host file name (UTF-8) shows as: its bytes in the code
// page in use, upper-cased, when that is a valid 8.3 name, else empty (the
// file cannot be seen).
std::string dos_name_of_host(const std::string &host_name);

// Whether host_name would show as a DOS name but for what the code page
// lacks: a character it has no byte for, or a byte that is no UTF-8.
bool lacks_code_page(const std::string &host_name);

// The character devices DOS finds by name in any directory that is there.
struct Device {
  const char *name;
  u16 info; // the device information word
  enum Kind { nul, console, other } kind;
};
// The device of the flavour whose name is the base (before any dot,
// trailing blanks dropped) of name, or none.
const Device *device_named(const std::string &name, Flavour flavour);

// True when name (8.3, wildcards allowed) matches pattern as DOS matches
// the 11 bytes of an FCB name: "?" any byte, "*" the rest of its field.
bool matches_pattern(const std::string &name, const std::string &pattern);
bool has_wildcard(const std::string &name);

// A byte that may stand in a valid 8.3 name: an upper-case letter, a
// digit, or one of the marks DOS allows.
bool name_character(unsigned char c);

} // namespace sim
