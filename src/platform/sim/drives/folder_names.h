// A folder's entries by DOS name, packed for folders of a hundred thousand
// files: the names of every entry lie back to back in one string, each
// entry is a slot of 12 bytes that says where, and an open-addressed table
// of slot numbers finds the first host name of a DOS name. Host names that
// show as one DOS name are chained from it, sorted by host name. A slot
// taken out keeps its bytes until the folder is read again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct FolderEntry {
  std::string dos_name;  // "DISK1.LST"
  std::string host_name; // "disk1.lst"
  bool directory = false;
};

class FolderNames {
public:
  void clear();
  // Adds e to the host names of its DOS name, in the order of host names;
  // an entry of the same DOS and host name is replaced.
  void insert(const FolderEntry &e);
  // Takes out the entry of that DOS and host name, if there is one.
  void remove(std::string_view dos_name, std::string_view host_name);
  // Whether some host name shows as dos_name.
  bool taken(std::string_view dos_name) const;
  // The entry of the smallest host name that shows as dos_name; false
  // when none does.
  bool first(std::string_view dos_name, FolderEntry *entry) const;
  // Every entry, in no order.
  std::vector<FolderEntry> all() const;
  // Gives back what reading left spare.
  void shrink();

private:
  static constexpr std::uint32_t none = 0xFFFFFFFF; // no slot
  static constexpr std::uint32_t gone = 0xFFFFFFFE; // a name taken out
  struct Slot {
    std::uint32_t at;                     // the DOS name's first byte in text_
    std::uint8_t dos_length, host_length; // the host name follows it
    bool directory, live;
    std::uint32_t next; // the next host name of the same DOS name, or none
  };
  std::string_view dos_of(const Slot &s) const;
  std::string_view host_of(const Slot &s) const;
  // The table cell of dos_name's chain, else the first free one on its
  // probe (none when the table is empty).
  std::size_t cell_of(std::string_view dos_name) const;
  void grow();
  std::uint32_t add_slot(const FolderEntry &e, std::uint32_t next);

  std::string text_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> table_; // a power of two long, or empty
  std::size_t used_ = 0;             // cells not none
};

} // namespace sim
