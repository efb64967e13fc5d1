#include "platform/sim/drives/folder_aliases.h"

#include <algorithm>

#include "platform/sim/rules/dos_alias.h"
#include "platform/sim/rules/dos_rules.h"

namespace sim {

ShortNames aliases_in(const FolderNames &names) {
  ShortNames aliases;
  for (const FolderEntry &e : names.all())
    if (e.dos_name.find('~') != std::string::npos &&
        dos_name_of_host(e.host_name) != e.dos_name)
      aliases.emplace(e.host_name, e.dos_name);
  return aliases;
}

void give_aliases(std::vector<FolderEntry> wanted, const ShortNames &before,
                  FolderNames *names) {
  auto taken = [names](const std::string &name) { return names->taken(name); };
  std::sort(wanted.begin(), wanted.end(),
            [](const FolderEntry &a, const FolderEntry &b) {
              return a.host_name < b.host_name;
            });
  std::vector<FolderEntry> fresh;
  for (FolderEntry &e : wanted) {
    auto had = before.find(e.host_name);
    if (had != before.end() && !taken(had->second)) {
      e.dos_name = had->second;
      names->insert(e);
    } else {
      fresh.push_back(std::move(e));
    }
  }
  // While a reading gives out tails, the names only fill up: the smallest
  // free tail of a basis never lies below the one it gave last.
  std::unordered_map<std::string, unsigned> last_tail;
  for (FolderEntry &e : fresh) {
    AliasBasis basis;
    if (!alias_basis(e.host_name, &basis))
      continue;
    unsigned &n = last_tail[basis.base + "." + basis.ext];
    std::string alias;
    do
      alias = alias_of(basis, ++n);
    while (!alias.empty() && taken(alias));
    if (alias.empty())
      continue; // every tail of the basis is taken
    e.dos_name = alias;
    names->insert(e);
  }
}

} // namespace sim
