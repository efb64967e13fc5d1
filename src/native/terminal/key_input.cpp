// Keys from the terminal into the BIOS type-ahead buffer: the bytes read
// as they come, each key press decoded whole. A sequence still unfinished
// when the terminal sends nothing more for a moment is ESC alone (or is
// dropped), so ESC answers at once.
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "native/terminal/glyphs.h"
#include "native/terminal/key_sequences.h"
#include "native/terminal/signals.h"
#include "native/terminal/terminal_state.h"

namespace native {

namespace {

// The BIOS buffer holds 15 keys; a key typed into a full one is lost with
// a beep, as on the PC.
constexpr std::size_t type_ahead_size = 15;
// A terminal sends the bytes of one key together; a person cannot type ESC
// and the next key this close.
constexpr int sequence_gap_ms = 25;

// Waits up to wait_ms for bytes and appends what came; false when none did.
bool read_more(int fd, int wait_ms, std::string &pending) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0 || !(p.revents & (POLLIN | POLLHUP)))
    return false;
  char buffer[256];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0)
    return false;
  pending.append(buffer, static_cast<std::size_t>(got));
  return true;
}

TerminalKey as_pc_character(TerminalKey k) {
  if (k.key != Key::character || k.character < 0x80)
    return k;
  u8 byte = 0;
  if (!pc_byte_of(k.character, &byte) || byte < 0x80)
    return TerminalKey{};
  k.character = byte;
  return k;
}

// Bytes above 7Fh are typed characters of the PC set, with no scan code.
u16 bios_key_of_read(TerminalKey k) {
  if (k.key == Key::character && k.character >= 0x80 && !(k.modifiers & alt))
    return static_cast<u16>(k.character);
  return bios_key_of(k);
}

void put_key(sim::Machine &m, u16 key) {
  if (key == 0)
    return;
  if (m.keys.size() >= type_ahead_size) {
    if (terminal_state.draws) {
      beep();
    } else if (terminal_state.tty) {
      std::fputc('\a', terminal_state.tty);
      std::fflush(terminal_state.tty);
    }
    return;
  }
  m.keys.push_back(key);
}

// Puts every whole key of pending into the buffer.
void take_keys(sim::Machine &m, bool more_may_come) {
  for (;;) {
    Decoded d = decode_key(terminal_state.pending, terminal_state.key_sequences,
                           terminal_state.unicode, more_may_come);
    if (d.used == 0)
      return;
    terminal_state.pending.erase(0, d.used);
    TerminalKey k = as_pc_character(d.key);
    // Ctrl-C never answers a prompt. The terminal sends SIGINT for it;
    // it arrives as a byte where the terminal's interrupt key is another.
    if (k.key == Key::character && k.character == 0x03) {
      note_stop(SIGINT);
      return;
    }
    put_key(m, bios_key_of_read(k));
  }
}

} // namespace

void read_keys(sim::Machine &m, int wait_ms) {
  if (terminal_state.key_fd < 0 ||
      !read_more(terminal_state.key_fd, wait_ms, terminal_state.pending))
    return;
  for (;;) {
    take_keys(m, true);
    if (terminal_state.pending.empty() || stop_signal())
      return;
    if (!read_more(terminal_state.key_fd, sequence_gap_ms,
                   terminal_state.pending)) {
      take_keys(m, false);
      return;
    }
  }
}

} // namespace native
