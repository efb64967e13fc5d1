// The title written as tsl, text, fsl, only where terminfo says the
// terminal takes one; the title from before the run is pushed on the
// terminal's own stack (the window operations 22 and 23) and popped at
// every ending.
#include "native/terminal/title.h"

#include <cstdio>
#include <unistd.h>

#include "native/terminal/terminal.h"
#include "native/terminal/terminal_state.h"
#include "native/terminal/terminfo.h"
#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

constexpr char push_title[] = "\x1b[22;0t";
constexpr char pop_title[] = "\x1b[23;0t";

// A UTF-8 sequence is a lead byte and the continuation bytes after it.
std::string ascii_only(std::string_view utf8) {
  std::string out;
  for (char byte : utf8) {
    auto b = static_cast<unsigned char>(byte);
    if (b < 0x80)
      out += byte;
    else if ((b & 0xC0) != 0x80)
      out += '?';
  }
  return out;
}

void put(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

} // namespace

std::string progress_title(std::string_view prefix, std::size_t diskettes,
                           const sim::RunRecord &run, bool unicode) {
  std::string text(prefix);
  if (run.disk_prompts == 0)
    return text;
  std::string place = std::to_string(run.disk_prompts);
  if (diskettes != 0)
    place += " of " + std::to_string(diskettes);
  std::string label = sim::readable_dos_text(run.disk_label);
  text += ": ";
  text += label.empty() ? place : label + " (" + place + ")";
  text += ", " + std::to_string(run.files_restored);
  text += run.files_restored == 1 ? " file" : " files";
  return unicode ? text : ascii_only(text);
}

void show_progress_in_title(std::size_t diskettes, std::string prefix) {
  if (!terminal_state.draws || !has_flag("hs"))
    return;
  TitleState &t = terminal_state.title;
  t.start = capability("tsl", 0); // some take the column: the first
  t.end = capability("fsl");
  if (t.start.empty() || t.end.empty()) {
    t.start.clear();
    return;
  }
  t.prefix = std::move(prefix);
  t.diskettes = diskettes;
}

void show_progress(const sim::Machine &m) {
  TitleState &t = terminal_state.title;
  if (t.start.empty())
    return;
  std::string text =
      progress_title(t.prefix, t.diskettes, m, terminal_state.unicode);
  if (text == t.shown)
    return;
  if (!t.pushed) {
    put(push_title);
    std::fflush(stdout);
    t.pushed = 1;
  }
  put(t.start + text + t.end);
  std::fflush(stdout);
  t.shown = std::move(text);
}

void give_back_title() {
  if (!terminal_state.title.pushed)
    return;
  put(pop_title);
  std::fflush(stdout);
  terminal_state.title.pushed = 0;
}

void give_back_title_in_emergency() {
  if (terminal_state.title.pushed &&
      write(1, pop_title, sizeof pop_title - 1) > 0)
    terminal_state.title.pushed = 0;
}

} // namespace native
