// The character lists that the tests judge names by, written from the rules
// by their codes and their roles rather than taken from the program.
#pragma once

#include "base/types.h"

namespace test {

// The name rules refuse the bytes below 20h, eleven characters (22h " 2Bh +
// 2Ch , 3Ah : 3Bh ; 3Ch < 3Dh = 3Eh > 5Bh [ 5Dh ] 7Ch |) and the two
// wildcards 2Ah * and 3Fh ?.
inline bool refused_in_a_name(u8 c) {
  constexpr u8 refused[] = {0x22, 0x2B, 0x2C, 0x3A, 0x3B, 0x3C, 0x3D,
                            0x3E, 0x5B, 0x5D, 0x7C, 0x2A, 0x3F};
  if (c < 0x20)
    return true;
  for (u8 r : refused)
    if (r == c)
      return true;
  return false;
}

// What the command interpreter would make of a byte inside a file name of a
// command, when it takes it for more than a character of the name; null for
// a plain character.
inline const char *role_in_a_command(u8 c) {
  struct Role {
    char c;
    const char *role;
  };
  constexpr Role roles[] = {
      {'<', "redirects the input"},
      {'>', "redirects the output"},
      {'|', "pipes"},
      {'+', "joins files for COPY"},
      {'/', "starts a switch"},
      {',', "separates arguments"},
      {';', "separates arguments"},
      {'=', "separates arguments"},
      {' ', "ends the argument"},
      {'"', "quotes"},
  };
  if (c < 0x20)
    return "a control byte";
  for (const Role &r : roles)
    if (static_cast<u8>(r.c) == c)
      return r.role;
  return nullptr;
}

} // namespace test
