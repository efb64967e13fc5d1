#include "native/not_restored.h"

#include <string>

namespace terminal {

namespace {

std::string reason_of(const sim::Machine::NotRestored &n) {
  switch (n.why) {
  case Shortfall::missing_on_source:
    return "missing on the source";
  case Shortfall::missing_at_destination:
    return n.file + " missing at the destination";
  case Shortfall::size_differs:
    return n.file + " is of another size at the destination";
  case Shortfall::search_refused:
    break;
  }
  return "DOS refused the search (error " + std::to_string(n.error) + ")";
}

} // namespace

void report_not_restored(const sim::Machine &m, std::FILE *to) {
  for (const sim::Machine::NotRestored &n : m.not_restored)
    std::fprintf(to, "quildo: not restored: %s: %s\n", n.entry.c_str(),
                 reason_of(n).c_str());
  std::size_t count = m.not_restored.size();
  if (count != 0)
    std::fprintf(to, "quildo: %zu %s not restored\n", count,
                 count == 1 ? "entry" : "entries");
}

} // namespace terminal
