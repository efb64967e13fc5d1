#include "native/terminfo.h"

#include <curses.h>
#include <term.h>

namespace terminal {

namespace {

std::string *collected = nullptr;

int collect(int c) {
  collected->push_back(static_cast<char>(c));
  return c;
}

} // namespace

std::string capability(const char *name, int value) {
  char *s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char *>(-1))
    return "";
  std::string out;
  collected = &out;
  tputs(value < 0 ? s : tiparm(s, value), 1, collect);
  collected = nullptr;
  return out;
}

} // namespace terminal
