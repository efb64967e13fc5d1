#include "native/terminal/host_streams.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "native/terminal/signals.h"

namespace native {

namespace {

constexpr std::size_t block = 4096;

// Plain static storage, so that a signal handler may flush it.
u8 held[block];
volatile std::size_t held_count = 0;

void write_all(const u8 *p, std::size_t n) {
  while (n > 0) {
    ssize_t put = write(1, p, n);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
}

} // namespace

u16 read_host_input(u8 *p, u16 n) {
  flush_host_output(); // the prompt is out before the process waits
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
    std::size_t room = block - held_count;
    std::size_t take = n < room ? n : room;
    std::memcpy(held + held_count, p, take);
    held_count = held_count + take;
    p += take;
    n = static_cast<u16>(n - take);
    if (held_count == block)
      flush_host_output();
  }
}

void flush_host_output() {
  std::size_t n = held_count;
  held_count = 0;
  write_all(held, n);
}

} // namespace native
