// The four functions the compiler calls for block copies and clears. They
// run with ES = DS, as everything in the program does.
#include "platform/pc.h"

extern "C" {

void *memcpy(void *dest, const void *src, std::size_t n) {
  void *d = dest;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dest;
}

void *memset(void *dest, int c, std::size_t n) {
  void *d = dest;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
  return dest;
}

void *memmove(void *dest, const void *src, std::size_t n) {
  auto *d = static_cast<u8 *>(dest);
  auto *s = static_cast<const u8 *>(src);
  if (d <= s || d >= s + n)
    return memcpy(dest, src, n);
  // Overlapping with the source below: copy from the top down.
  d += n - 1;
  s += n - 1;
  asm volatile("std\n\t"
               "rep movsb\n\t"
               "cld"
               : "+D"(d), "+S"(s), "+c"(n)
               :
               : "memory");
  return dest;
}

// Kept from being turned back into a call to itself.
__attribute__((no_builtin)) int memcmp(const void *a, const void *b,
                                       std::size_t n) {
  auto *p = static_cast<const u8 *>(a);
  auto *q = static_cast<const u8 *>(b);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i])
      return p[i] - q[i];
  return 0;
}

} // extern "C"
