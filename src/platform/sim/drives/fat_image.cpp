// Loading an image, its FAT chains, its directories and its files.
#include "platform/sim/drives/fat_image.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/rules/dos_rules.h"

namespace sim {

namespace {

constexpr u32 end_of_chain = 0xFFF8; // FAT12 values are widened to these

// The entries of the FAT whose bytes b holds, from its first.
std::vector<u16> fat_of(std::span<const u8> b, const FatGeometry &g) {
  std::vector<u16> fat(g.last_cluster() + 1);
  std::size_t at = 0;
  for (std::size_t n = 0; n < fat.size(); ++n) {
    if (g.fat16) {
      fat[n] = static_cast<u16>(b[at + 2 * n] | b[at + 2 * n + 1] << 8);
      continue;
    }
    std::size_t o = at + n * 3 / 2;
    unsigned pair = static_cast<unsigned>(b[o] | b[o + 1] << 8);
    unsigned v = n % 2 ? pair >> 4 : pair & 0xFFF;
    fat[n] = static_cast<u16>(v >= 0xFF0 ? v | 0xF000 : v);
  }
  return fat;
}

std::string trimmed(const u8 *p, std::size_t n) {
  std::string s(reinterpret_cast<const char *>(p), n);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

enum class Slot { end, skip, label, entry };

// One 32-byte directory slot: the end of the directory, a slot that holds
// no file (deleted, a long-name part, "." and ".."), the volume label or an
// entry.
Slot slot_of(const u8 *p, FatEntry *e) {
  u8 attributes = p[11];
  if (p[0] == 0)
    return Slot::end;
  // A name that starts with a blank is no name DOS can reach.
  if (p[0] == 0xE5 || (attributes & 0x3F) == 0x0F || p[0] == '.' || p[0] == ' ')
    return Slot::skip;
  if (attributes & 0x08)
    return Slot::label;
  std::string base = trimmed(p, 8), ext = trimmed(p + 8, 3);
  if (base[0] == 0x05)
    base[0] = static_cast<char>(0xE5);
  e->name = upper(ext.empty() ? base : base + "." + ext);
  e->attributes = attributes;
  e->time = static_cast<u16>(p[22] | p[23] << 8);
  e->date = static_cast<u16>(p[24] | p[25] << 8);
  e->start_cluster = static_cast<u32>(p[26] | p[27] << 8);
  e->size = static_cast<u32>(p[28] | p[29] << 8 | p[30] << 16) |
            static_cast<u32>(p[31]) << 24;
  return Slot::entry;
}

// Reads the slots of one stretch of a directory into d; false once the
// directory has ended.
bool read_slots(std::span<const u8> stretch, FatDirectory *d,
                std::string *label) {
  for (std::size_t at = 0; at + 32 <= stretch.size(); at += 32) {
    FatEntry e;
    switch (slot_of(&stretch[at], &e)) {
    case Slot::end:
      return false;
    case Slot::skip:
      break;
    case Slot::label:
      if (label && label->empty())
        *label = trimmed(&stretch[at], 11);
      break;
    case Slot::entry:
      d->entries.push_back(std::move(e));
    }
  }
  return true;
}

std::uint64_t cluster_at(const FatGeometry &g, u32 cluster) {
  return (std::uint64_t{g.data_sector} +
          std::uint64_t{cluster - 2} * g.cluster_sectors) *
         g.sector_size;
}

// n bytes of the image from byte at: 0, or the medium's error.
u16 read_image(const FatImage &image, std::uint64_t at, u8 *into,
               std::size_t n) {
  if (image.medium)
    return image.medium->read(at, into, n);
  if (at > image.bytes.size() || n > image.bytes.size() - at)
    return dos_error_read_fault;
  std::memcpy(into, image.bytes.data() + at, n);
  return 0;
}

const FatDirectory &subdirectory(FatImage &image, u32 start) {
  auto [it, fresh] = image.directories.try_emplace(start);
  FatDirectory &d = it->second;
  if (!fresh)
    return d;
  std::vector<u32> chain;
  std::vector<u8> cluster(image.geometry.cluster_size());
  u16 error = fat_chain_of(image, start, &chain) ? 0 : dos_error_read_fault;
  for (std::size_t i = 0; !error && i < chain.size(); ++i) {
    error = read_image(image, cluster_at(image.geometry, chain[i]),
                       cluster.data(), cluster.size());
    if (!error && !read_slots(cluster, &d, nullptr))
      break;
  }
  if (error)
    d = {error, {}};
  return d;
}

const FatEntry *entry_named(const FatDirectory &d, const std::string &name) {
  std::string wanted = upper(name);
  for (const FatEntry &e : d.entries)
    if (e.name == wanted)
      return &e;
  return nullptr;
}

// What the image keeps in memory: the first FAT, decoded, and the root
// directory. Reserved sectors and the second FAT are never read.
void load_tables(std::span<const u8> fat, std::span<const u8> root,
                 FatImage *image) {
  image->fat = fat_of(fat, image->geometry);
  read_slots(root, &image->root, &image->label);
}

std::uint64_t fat_at(const FatGeometry &g) {
  return std::uint64_t{g.reserved_sectors} * g.sector_size;
}

std::uint64_t root_at(const FatGeometry &g) {
  return std::uint64_t{g.root_sector} * g.sector_size;
}

} // namespace

std::string load_fat_image(std::shared_ptr<const void> owner,
                           std::span<const u8> bytes, FatImage *image) {
  *image = {};
  std::string fault = fat_geometry_of(bytes, bytes.size(), &image->geometry);
  if (!fault.empty())
    return fault;
  image->owner = std::move(owner);
  image->bytes = bytes;
  const FatGeometry &g = image->geometry;
  load_tables(bytes.subspan(static_cast<std::size_t>(fat_at(g)), g.fat_bytes()),
              bytes.subspan(static_cast<std::size_t>(root_at(g)),
                            std::size_t{g.root_entries} * 32),
              image);
  return "";
}

std::string medium_fault_text(const Medium &medium) {
  const MediumFault &f = medium.fault();
  switch (f.kind) {
  case MediumFault::Kind::no_diskette:
    return f.detail.empty() ? "no diskette in the drive" : f.detail;
  case MediumFault::Kind::unreadable_sector:
    return "sector " + std::to_string(f.sector) + " cannot be read" +
           (f.detail.empty() ? "" : " (" + f.detail + ")");
  case MediumFault::Kind::changed:
    return "it changed while it was read";
  default:
    return f.detail;
  }
}

std::string read_fat_medium(std::shared_ptr<Medium> medium, FatImage *image) {
  *image = {};
  image->medium = medium;
  // First the boot sector (and a DOS 1 diskette's first FAT bytes), then
  // the first FAT and the root directory, by tracks from then on.
  std::vector<u8> start(
      static_cast<std::size_t>(std::min<std::uint64_t>(medium->size(), 4096)));
  std::string fault =
      read_image(*image, 0, start.data(), start.size())
          ? medium_fault_text(*medium)
          : fat_geometry_of(start, medium->size(), &image->geometry,
                            medium->is_device());
  const FatGeometry &g = image->geometry;
  std::vector<u8> fat, root;
  if (fault.empty()) {
    medium->set_tracks(g.sector_size, g.track_sectors);
    fat.resize(g.fat_bytes());
    root.resize(std::size_t{g.root_entries} * 32);
    if (read_image(*image, fat_at(g), fat.data(), fat.size()) ||
        read_image(*image, root_at(g), root.data(), root.size()))
      fault = medium_fault_text(*medium);
  }
  if (!fault.empty()) {
    *image = {};
    return fault;
  }
  load_tables(fat, root, image);
  return "";
}

std::string open_fat_image(const std::filesystem::path &path, FatImage *image) {
  *image = {};
  auto medium = std::make_shared<Medium>(path);
  if (medium->open())
    return medium_fault_text(*medium);
  return read_fat_medium(std::move(medium), image);
}

bool fat_chain_of(const FatImage &image, u32 start, std::vector<u32> *chain) {
  chain->clear();
  const FatGeometry &g = image.geometry;
  // A chain longer than the disk has clusters has passed one twice.
  for (u32 c = start; c >= 2 && c <= g.last_cluster();) {
    if (chain->size() == g.cluster_count)
      return false;
    chain->push_back(c);
    if (image.fat[c] >= end_of_chain)
      return true;
    c = image.fat[c];
  }
  return false;
}
const FatDirectory *
find_fat_directory(FatImage &image, const std::vector<std::string> &components,
                   u16 *error) {
  const FatDirectory *d = &image.root;
  for (const std::string &name : components) {
    const FatEntry *e = d->error ? nullptr : entry_named(*d, name);
    if (!e || !e->directory()) {
      *error = d->error ? d->error : dos_error_path_not_found;
      return nullptr;
    }
    d = &subdirectory(image, e->start_cluster);
  }
  *error = d->error;
  return d->error ? nullptr : d;
}

u16 find_fat_entry(FatImage &image, const std::vector<std::string> &components,
                   FatEntry *entry) {
  if (components.empty())
    return dos_error_file_not_found;
  u16 error = 0;
  const FatDirectory *d = find_fat_directory(
      image, {components.begin(), components.end() - 1}, &error);
  if (!d)
    return error;
  const FatEntry *e = entry_named(*d, components.back());
  if (!e)
    return dos_error_file_not_found;
  *entry = *e;
  return 0;
}

u16 fat_file_chain(const FatImage &image, const FatEntry &entry,
                   std::vector<u32> *chain) {
  chain->clear();
  if (entry.size == 0)
    return 0;
  if (!fat_chain_of(image, entry.start_cluster, chain) ||
      std::uint64_t{chain->size()} * image.geometry.cluster_size() < entry.size)
    return dos_error_read_fault;
  return 0;
}

u16 read_fat_range(const FatImage &image, const std::vector<u32> &chain,
                   std::uint64_t at, u8 *into, std::size_t n) {
  u32 cluster_size = image.geometry.cluster_size();
  // One read for each run of clusters that follow one another on the disk.
  while (n > 0) {
    std::size_t i = static_cast<std::size_t>(at / cluster_size), run = 1;
    if (i >= chain.size())
      return dos_error_read_fault;
    while (i + run < chain.size() && chain[i + run] == chain[i] + run)
      ++run;
    std::uint64_t within = at % cluster_size;
    std::size_t piece = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::uint64_t{run} * cluster_size - within, n));
    if (u16 error = read_image(
            image, cluster_at(image.geometry, chain[i]) + within, into, piece))
      return error;
    at += piece;
    into += piece;
    n -= piece;
  }
  return 0;
}

u16 read_fat_file(const FatImage &image, const FatEntry &entry,
                  std::vector<u8> *bytes) {
  bytes->clear();
  std::vector<u32> chain;
  if (u16 error = fat_file_chain(image, entry, &chain))
    return error;
  bytes->resize(entry.size);
  u16 error = read_fat_range(image, chain, 0, bytes->data(), bytes->size());
  if (error)
    bytes->clear();
  return error;
}

} // namespace sim
