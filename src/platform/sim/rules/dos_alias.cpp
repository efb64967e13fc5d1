#include "platform/sim/rules/dos_alias.h"

#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_rules.h"

namespace sim {

namespace {

// The bytes of part that an alias keeps, at most most of them.
std::string alias_bytes(const std::string &part, std::size_t most) {
  std::string kept;
  for (char c : part) {
    if (kept.size() == most)
      break;
    if (c == ' ' || c == '.')
      continue;
    c = upper(c);
    kept += name_character(static_cast<unsigned char>(c)) ? c : '_';
  }
  return kept;
}

} // namespace

bool alias_basis(const std::string &host_name, AliasBasis *basis) {
  if (host_name.empty())
    return false;
  std::string bytes;
  if (!dos_bytes_of_host(host_name, &bytes))
    return false;
  // A last dot with only blanks and dots before it starts no extension.
  std::size_t dot = bytes.rfind('.');
  bool has_ext =
      dot != std::string::npos && bytes.find_first_not_of(" .") < dot;
  basis->base = alias_bytes(bytes.substr(0, has_ext ? dot : bytes.size()), 6);
  basis->ext = has_ext ? alias_bytes(bytes.substr(dot + 1), 3) : "";
  return !basis->base.empty();
}

std::string alias_of(const AliasBasis &basis, unsigned n) {
  std::string tail = "~" + std::to_string(n);
  if (n == 0 || tail.size() > 7)
    return "";
  std::string name = basis.base.substr(0, 8 - tail.size()) + tail;
  return basis.ext.empty() ? name : name + "." + basis.ext;
}

} // namespace sim
