// The short name DOS and Windows give a long name, its alias: a basis made
// of the long name and a numeric tail, "Quarterly Report 1994.txt" shows as
// "QUARTE~1.TXT", a second "Quarterly Report 1995.txt" as "QUARTE~2.TXT".
#pragma once

#include <string>

namespace sim {

// What an alias keeps of a long name: the first 6 bytes of its base and
// the first 3 of its last extension, as DOS bytes, upper-cased, without
// blanks and dots, each byte that no 8.3 name holds made '_'.
struct AliasBasis {
  std::string base, ext;
};

// The basis of host_name; false when it has none: no UTF-8, a character
// the code page has no byte for, or nothing left of its base.
bool alias_basis(const std::string &host_name, AliasBasis *basis);

// The alias of basis with the tail n (1 and up): "QUARTE~1.TXT", then
// fewer bytes of the base as the tail grows ("QUART~10.TXT"); "" when the
// tail leaves no room for the base.
std::string alias_of(const AliasBasis &basis, unsigned n);

} // namespace sim
