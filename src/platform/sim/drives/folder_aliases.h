// The aliases of a host folder: the short names its host names that DOS
// cannot hold show as, made as DOS and Windows make them, and kept while
// the program runs.
#pragma once

#include <vector>

#include "platform/sim/drives/folder_index.h"

namespace sim {

// The aliases that names gives, by host name.
ShortNames aliases_in(const FolderNames &names);

// Gives each entry of wanted an alias in names, which holds the folder's
// other names: first each keeps the alias it had before while no other
// name shows as it; then the rest get the smallest free tail, in the order
// of their host names, so that no reading depends on the order in which
// the host lists the folder. An entry that has no basis stays unseen.
void give_aliases(std::vector<FolderEntry> wanted, const ShortNames &before,
                  FolderNames *names);

} // namespace sim
