// A program's run on the simulated PC, the top of the machine: the machine
// attached with fresh DOS state, the program entered, and every ending
// taken back here, where the run records what it left.
#pragma once

#include <vector>

#include "platform/sim/machine.h"

namespace sim {

// A program as the machine runs it, handed in by whoever runs it: the machine
// knows no program of its own. string_space_in_use, when given, is read at
// every service for peak_string_space.
struct Program {
  void (*entry)();
  u16 (*string_space_in_use)() = nullptr;
};

// Runs program on m until it ends through dos_exit or dos_end_without_code,
// or the machine stops it.
void run(Machine &m, Program program);
// The same with a stand-in entry, for tests of the machine itself.
inline void run(Machine &m, void (*entry)()) { run(m, Program{entry}); }

// Makes m the machine that the services act on, with fresh DOS state, for
// tests that call the program's operations directly. run() does this itself.
void attach(Machine &m);
void detach();

// m attached for a scope: detached again however the scope is left.
class Attached {
public:
  explicit Attached(Machine &m) { attach(m); }
  ~Attached() { detach(); }
  Attached(const Attached &) = delete;
  Attached &operator=(const Attached &) = delete;
};

// The environment block DOS hands the program: the entries, an empty one,
// then the count word and the program's path of DOS 3 and later.
std::vector<u8> environment_block_of(const Machine &m);

} // namespace sim
