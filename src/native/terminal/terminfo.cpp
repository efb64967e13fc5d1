#include "native/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace native {

namespace {

std::string *collected = nullptr;
TERMINAL *made = nullptr; // by use_terminal_type

int collect(int c) {
  collected->push_back(static_cast<char>(c));
  return c;
}

} // namespace

std::string capability(const char *name, int value, int second) {
  char *s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char *>(-1))
    return "";
  std::string out;
  collected = &out;
  const char *text = value < 0    ? s
                     : second < 0 ? tiparm(s, value)
                                  : tiparm(s, value, second);
  tputs(text, 1, collect);
  collected = nullptr;
  return out;
}

bool has_flag(const char *name) { return tigetflag(name) > 0; }

bool use_terminal_type(const char *type, int fd) {
  drop_terminal_type();
  int error = 0;
  if (setupterm(type, fd, &error) != OK)
    return false;
  made = cur_term;
  return true;
}

void drop_terminal_type() {
  if (made == nullptr)
    return;
  if (cur_term == made)
    set_curterm(nullptr);
  del_curterm(made);
  made = nullptr;
}

bool terminal_type_known() { return cur_term != nullptr; }

} // namespace native
