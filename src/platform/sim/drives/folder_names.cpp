#include "platform/sim/drives/folder_names.h"

#include <functional>

namespace sim {

void FolderNames::clear() {
  text_.clear();
  slots_.clear();
  table_.clear();
  used_ = 0;
}

std::string_view FolderNames::dos_of(const Slot &s) const {
  return std::string_view(text_).substr(s.at, s.dos_length);
}

std::string_view FolderNames::host_of(const Slot &s) const {
  return std::string_view(text_).substr(s.at + s.dos_length, s.host_length);
}

std::size_t FolderNames::cell_of(std::string_view dos_name) const {
  if (table_.empty())
    return none;
  std::size_t mask = table_.size() - 1;
  std::size_t free = none;
  for (std::size_t i = std::hash<std::string_view>{}(dos_name)&mask;;
       i = (i + 1) & mask) {
    std::uint32_t c = table_[i];
    if (c == none)
      return free == none ? i : free;
    if (c == gone) {
      if (free == none)
        free = i;
    } else if (dos_of(slots_[c]) == dos_name) {
      return i;
    }
  }
}

// Kept at most half full, names taken out counted, so that a probe is
// short and always ends at a free cell.
void FolderNames::grow() {
  std::size_t live = 0;
  for (std::uint32_t c : table_)
    live += c != none && c != gone;
  std::size_t size = 16;
  while (size < 4 * (live + 1))
    size *= 2;
  std::vector<std::uint32_t> old = std::move(table_);
  table_.assign(size, none);
  used_ = 0;
  for (std::uint32_t c : old)
    if (c != none && c != gone) {
      table_[cell_of(dos_of(slots_[c]))] = c;
      ++used_;
    }
}

std::uint32_t FolderNames::add_slot(const FolderEntry &e, std::uint32_t next) {
  Slot s{static_cast<std::uint32_t>(text_.size()),
         static_cast<std::uint8_t>(e.dos_name.size()),
         static_cast<std::uint8_t>(e.host_name.size()),
         e.directory,
         true,
         next};
  text_ += e.dos_name;
  text_ += e.host_name;
  slots_.push_back(s);
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

void FolderNames::insert(const FolderEntry &e) {
  if (2 * (used_ + 1) > table_.size())
    grow();
  std::size_t cell = cell_of(e.dos_name);
  if (table_[cell] == none || table_[cell] == gone) {
    used_ += table_[cell] == none;
    table_[cell] = add_slot(e, none);
    return;
  }
  // Slot numbers, not pointers: a new slot may move the others.
  std::uint32_t before = none, at = table_[cell];
  while (at != none && host_of(slots_[at]) < e.host_name) {
    before = at;
    at = slots_[at].next;
  }
  if (at != none && host_of(slots_[at]) == e.host_name) {
    slots_[at].directory = e.directory;
    return;
  }
  std::uint32_t s = add_slot(e, at);
  (before == none ? table_[cell] : slots_[before].next) = s;
}

void FolderNames::remove(std::string_view dos_name,
                         std::string_view host_name) {
  std::size_t cell = cell_of(dos_name);
  if (cell == none || table_[cell] == none || table_[cell] == gone)
    return;
  std::uint32_t *link = &table_[cell];
  while (*link != none && host_of(slots_[*link]) != host_name)
    link = &slots_[*link].next;
  if (*link == none)
    return;
  Slot &s = slots_[*link];
  s.live = false;
  *link = s.next;
  if (table_[cell] == none)
    table_[cell] = gone; // a probe for another name goes on past it
}

bool FolderNames::taken(std::string_view dos_name) const {
  std::size_t cell = cell_of(dos_name);
  return cell != none && table_[cell] != none && table_[cell] != gone;
}

bool FolderNames::first(std::string_view dos_name, FolderEntry *entry) const {
  std::size_t cell = cell_of(dos_name);
  if (cell == none || table_[cell] == none || table_[cell] == gone)
    return false;
  const Slot &s = slots_[table_[cell]];
  entry->dos_name = dos_of(s);
  entry->host_name = host_of(s);
  entry->directory = s.directory;
  return true;
}

std::vector<FolderEntry> FolderNames::all() const {
  std::vector<FolderEntry> entries;
  for (const Slot &s : slots_)
    if (s.live)
      entries.push_back(
          {std::string(dos_of(s)), std::string(host_of(s)), s.directory});
  return entries;
}

void FolderNames::shrink() {
  text_.shrink_to_fit();
  slots_.shrink_to_fit();
}

} // namespace sim
