// Calling the program's operations from a test with the failure trap armed.
#pragma once

#include "run/failure.h"

namespace test {

// Calls f with the failure trap armed: true when f raised a failure. f must
// hold no object that needs a destructor (the failure jumps over it). Kept
// out of line, so that the jump lands in a frame of its own: inlined into a
// helper under AddressSanitizer, the helper crashed on its return after a
// failure.
template <class F> [[gnu::noinline]] bool raises_failure(F &&f) {
  if (__builtin_setjmp(trap_buffer))
    return true;
  trap_armed = true;
  f();
  trap_armed = false;
  return false;
}

} // namespace test
