#include "native/host_streams.h"

#include <cerrno>
#include <unistd.h>

#include "native/signals.h"

namespace terminal {

u16 read_host_input(u8 *p, u16 n) {
  for (;;) {
    ssize_t got = read(0, p, n);
    if (got >= 0)
      return static_cast<u16>(got);
    if (errno != EINTR || stop_signal())
      return 0;
  }
}

void write_host_output(const u8 *p, u16 n) {
  while (n > 0) {
    ssize_t put = write(1, p, n);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return;
    p += put;
    n = static_cast<u16>(n - put);
  }
}

} // namespace terminal
