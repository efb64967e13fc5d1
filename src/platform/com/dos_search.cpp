// INT 21h: directory searches, each into the disk transfer area the caller
// names, so that two searches can run side by side and none overwrites the
// command tail in the program segment prefix, where DOS puts the area at
// start and after every program it has run.
#include "platform/pc.h"

namespace {

u16 search(u16 ax, FoundFile *found, const char *pattern, u8 attributes) {
  // 1Ah: DS:DX the area. 4Eh: DS:DX the pattern, CX the attributes; 4Fh
  // goes on from the area. CF and AX on refusal.
  asm volatile("int $0x21" : : "a"(u16{0x1A00}), "d"(found) : "memory");
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "c"(u16{attributes}), "d"(pattern)
               : "memory");
  return failed ? ax : 0;
}

} // namespace

u16 dos_find_first(FoundFile *found, const char *pattern, u8 attributes) {
  return search(0x4E00, found, pattern, attributes);
}

u16 dos_find_next(FoundFile *found) {
  return search(0x4F00, found, nullptr, 0);
}
