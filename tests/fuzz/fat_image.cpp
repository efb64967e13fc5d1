// The image reader: whatever the image, loading it gives a fault or a disk;
// on a disk, every file the reader lists and reads agrees with a plain
// reading of the FAT rules done here on the raw bytes: its bytes come, in
// order, from the clusters of its chain, and a chain that leaves the disk,
// runs into a free cluster or passes a cluster twice is a read fault. No read
// leaves the image (the image lies in a buffer of its exact size).
//
// Through the image drive, a path the input picks is looked up and read:
// the answers are those of the FAT rules, and every write is refused.
//
// Input: a byte that chooses the form, then either a whole image, or the
// fields of a small volume and the bytes of its FAT and directories; the
// last bytes also pick the path.
//
// A third form describes a volume of any size its boot sector can claim,
// up to 4 GB: the boot sector's fields straight from the input, then the
// first bytes of its first FAT and of its root directory, in a sparse image
// file of the size claimed. Opened from that file, the volume is refused
// or held in what a FAT volume of its kind needs: one FAT of at most 65,526
// entries, its root directory, no more than 2 GB of volume; and each file
// of the root reads its first block or fails with a read fault. The run
// of the target gives no allocation over 64 MB (run-fuzzers sets
// -malloc_limit_mb), whatever the volume claims.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/sim/drives/fat_image.h"
#include "platform/sim/drives/image_drive.h"

namespace {

using fuzz::Cursor;

void put16(std::vector<u8> &b, std::size_t at, unsigned v) {
  b[at] = static_cast<u8>(v);
  b[at + 1] = static_cast<u8>(v >> 8);
}

// A volume with a sound boot sector whose FAT entries, root slots and first
// data clusters come from the input. A FAT entry is one input byte: FFh ends
// a chain, FEh marks a bad cluster, FDh goes on to the next cluster,
// anything else is a cluster number.
std::vector<u8> volume_of(Cursor in) {
  unsigned sector = 128u << (in.next() % 3);
  unsigned per_cluster = 1u << (in.next() % 3);
  unsigned root_entries = 16u * (1 + in.next() % 4);
  bool fat16 = in.next() % 8 == 0;
  unsigned clusters = fat16 ? 4085 + in.next() : 1 + in.next() % 160;
  unsigned fat_bytes =
      fat16 ? (clusters + 2) * 2 : ((clusters + 2) * 3 + 1) / 2;
  unsigned fat_sectors = (fat_bytes + sector - 1) / sector;
  unsigned fats = 1 + in.next() % 2;
  unsigned root_sectors = (root_entries * 32 + sector - 1) / sector;
  unsigned data = 1 + fats * fat_sectors + root_sectors;
  unsigned total = data + clusters * per_cluster;
  std::vector<u8> b(std::size_t{total} * sector);
  b[0] = 0xEB;
  put16(b, 0x0B, sector);
  b[0x0D] = static_cast<u8>(per_cluster);
  put16(b, 0x0E, 1);
  b[0x10] = static_cast<u8>(fats);
  put16(b, 0x11, root_entries);
  put16(b, 0x13, total);
  b[0x15] = 0xF8;
  put16(b, 0x16, fat_sectors);
  // Data bytes that hardly repeat, so that a byte read from the wrong place
  // shows.
  for (std::size_t i = std::size_t{data} * sector; i < b.size(); ++i)
    b[i] = static_cast<u8>((i * 2654435761u) >> 24);
  std::vector<unsigned> fat(clusters + 2);
  fat[0] = fat16 ? 0xFFF8 : 0xFF8;
  fat[1] = fat16 ? 0xFFFF : 0xFFF;
  for (std::size_t n = 2; n < fat.size() && in.left; ++n) {
    u8 v = in.next();
    fat[n] = v == 0xFF   ? (fat16 ? 0xFFFF : 0xFFF)
             : v == 0xFE ? (fat16 ? 0xFFF7 : 0xFF7)
             : v == 0xFD ? static_cast<unsigned>(n + 1)
                         : v;
  }
  for (unsigned copy = 0; copy < fats; ++copy) {
    std::size_t at = std::size_t{1 + copy * fat_sectors} * sector;
    for (std::size_t n = 0; n < fat.size(); ++n) {
      if (fat16) {
        put16(b, at + 2 * n, fat[n]);
        continue;
      }
      std::size_t o = at + n * 3 / 2;
      unsigned pair = b[o] | b[o + 1] << 8;
      pair = n % 2 ? (pair & 0x000F) | fat[n] << 4 : (pair & 0xF000) | fat[n];
      put16(b, o, pair);
    }
  }
  // Root slots, then the first data clusters (subdirectories).
  std::size_t root_at = std::size_t{1 + fats * fat_sectors} * sector;
  for (std::size_t i = root_at; i < b.size() && in.left; ++i)
    b[i] = in.next();
  return b;
}

// The FAT rules read again: the boot sector's fields, entries as bit fields
// of the FAT, slots as the directory layout gives them.
struct Disk {
  const std::vector<u8> &b;
  unsigned field(std::size_t at, int width) const {
    unsigned v = 0;
    for (int i = width - 1; i >= 0; --i)
      v = v * 256 + b[at + static_cast<std::size_t>(i)];
    return v;
  }
  unsigned sector() const { return field(0x0B, 2); }
  std::size_t cluster_bytes() const { return sector() * field(0x0D, 1); }
  std::size_t fat_at() const { return field(0x0E, 2) * sector(); }
  std::size_t root_at() const {
    return fat_at() + field(0x10, 1) * field(0x16, 2) * sector();
  }
  std::size_t data_at() const {
    std::size_t root = field(0x11, 2) * 32;
    return root_at() + (root + sector() - 1) / sector() * sector();
  }
  std::size_t clusters() const {
    return (b.size() - data_at()) / cluster_bytes();
  }
  bool fat16() const { return clusters() >= 4085; }
  // Entry n is bits 12n to 12n+11 of the FAT read as one little-endian
  // number (16n to 16n+15 on FAT16).
  unsigned entry(std::size_t n) const {
    std::size_t width = fat16() ? 16 : 12;
    unsigned v = 0;
    for (std::size_t bit = 0; bit < width; ++bit) {
      std::size_t at = n * width + bit;
      v |= ((b[fat_at() + at / 8] >> (at % 8)) & 1u) << bit;
    }
    return v;
  }
  bool ends(unsigned v) const { return v >= (fat16() ? 0xFFF8u : 0xFF8u); }
  // The chain from start, or false when it is no proper chain.
  bool chain(unsigned start, std::vector<unsigned> *out) const {
    out->clear();
    std::set<unsigned> seen;
    for (unsigned c = start;;) {
      if (c < 2 || c > clusters() + 1 || !seen.insert(c).second)
        return false;
      out->push_back(c);
      unsigned next = entry(c);
      if (ends(next))
        return true;
      c = next;
    }
  }
  std::size_t cluster_at(unsigned c) const {
    return data_at() + (c - 2) * cluster_bytes();
  }
};

struct Slot {
  std::string name;
  bool directory;
  unsigned start, size;
};

// DOS's upper case in code page 437, the simulated PC's own unless told
// otherwise: a to z, and the letters from 80h up whose capitals the chart
// of the code page holds.
char upper_437(char c) {
  constexpr unsigned char pairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
      {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8}};
  for (const auto &pair : pairs)
    if (static_cast<unsigned char>(c) == pair[0])
      return static_cast<char>(pair[1]);
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The files of a directory's bytes: up to the first slot that starts with
// 0, without deleted ones, "." and "..", and slots with the volume bit (the
// label and the parts of long names).
std::vector<Slot> files_in(const Disk &d, const std::vector<std::size_t> &at,
                           std::size_t bytes_each) {
  std::vector<Slot> files;
  for (std::size_t start : at)
    for (std::size_t s = start; s + 32 <= start + bytes_each; s += 32) {
      const u8 *p = &d.b[s];
      if (p[0] == 0)
        return files;
      if (p[0] == 0xE5 || p[0] == '.' || p[0] == ' ' || (p[11] & 0x08))
        continue;
      std::string name;
      for (int i = 0; i < 11; ++i) {
        char c = static_cast<char>(i == 0 && p[0] == 5 ? 0xE5 : p[i]);
        if (i == 8)
          name += '.';
        name += upper_437(c);
      }
      // Blanks pad both fields; the dot goes with an empty extension.
      std::string base = name.substr(0, 8), ext = name.substr(9);
      base.erase(base.find_last_not_of(' ') + 1);
      ext.erase(ext.find_last_not_of(' ') + 1);
      files.push_back({ext.empty() ? base : base + "." + ext,
                       (p[11] & 0x10) != 0, d.field(s + 26, 2),
                       d.field(s + 28, 4)});
    }
  return files;
}

void check_file(const Disk &d, sim::FatImage &image, const sim::FatEntry &e,
                const Slot &s) {
  std::vector<u8> bytes;
  u16 error = sim::read_fat_file(image, e, &bytes);
  std::vector<unsigned> chain;
  bool sound =
      s.size == 0 || (d.chain(s.start, &chain) &&
                      chain.size() * d.cluster_bytes() >= std::size_t{s.size});
  FUZZ_CHECK(sound == (error == 0), s.name + ": read answers " +
                                        std::to_string(error) +
                                        " for a chain the FAT rules call " +
                                        (sound ? "sound" : "damaged"));
  if (error)
    return;
  FUZZ_CHECK(bytes.size() == s.size, s.name + ": a size other than its own");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::size_t from =
        d.cluster_at(chain[i / d.cluster_bytes()]) + i % d.cluster_bytes();
    FUZZ_CHECK(bytes[i] == d.b[from],
               s.name + ": byte " + std::to_string(i) +
                   " is not from its cluster of the chain");
  }
}

void check_directory(const Disk &d, sim::FatImage &image,
                     std::vector<std::string> path,
                     const std::vector<Slot> &expected, int depth) {
  u16 error = 0;
  const sim::FatDirectory *dir = sim::find_fat_directory(image, path, &error);
  FUZZ_CHECK(dir != nullptr,
             "a sound directory answers " + std::to_string(error));
  FUZZ_CHECK(dir->entries.size() == expected.size(),
             "a directory lists " + std::to_string(dir->entries.size()) +
                 " files, the slots hold " + std::to_string(expected.size()));
  std::set<std::string> checked;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Slot &s = expected[i];
    const sim::FatEntry &e = dir->entries[i];
    FUZZ_CHECK(e.name == s.name && e.directory() == s.directory &&
                   e.start_cluster == s.start && e.size == s.size,
               "entry " + fuzz::shown(e.name) + " is not slot " +
                   fuzz::shown(s.name));
    // Only the first of equal names can be reached by its name.
    if (!checked.insert(s.name).second)
      continue;
    if (!s.directory) {
      check_file(d, image, e, s);
      continue;
    }
    std::vector<unsigned> chain;
    std::vector<std::string> below = path;
    below.push_back(s.name);
    if (!d.chain(s.start, &chain)) {
      sim::find_fat_directory(image, below, &error);
      FUZZ_CHECK(error == sim::dos_error_read_fault,
                 s.name + ": a damaged directory answers " +
                     std::to_string(error));
      continue;
    }
    if (depth == 0)
      continue;
    std::vector<std::size_t> at;
    for (unsigned c : chain)
      at.push_back(d.cluster_at(c));
    check_directory(d, image, below, files_in(d, at, d.cluster_bytes()),
                    depth - 1);
  }
}

// The slots of the directory that a sound chain from start holds.
std::vector<Slot> directory_at(const Disk &d,
                               const std::vector<unsigned> &chain) {
  std::vector<std::size_t> at;
  for (unsigned c : chain)
    at.push_back(d.cluster_at(c));
  return files_in(d, at, d.cluster_bytes());
}

// The file names holds, whole, as its reader gives it: 0 or the error of
// its open or of a read.
u16 read_through_reader(sim::ImageDrive &drive, const sim::DosNames &names,
                        std::vector<u8> *bytes) {
  std::unique_ptr<sim::FileReader> reader;
  if (u16 error = drive.open_reader(names, &reader))
    return error;
  u8 block[4096];
  for (std::size_t got = 1; got != 0;) {
    if (u16 error = reader->read(block, sizeof block, &got))
      return error;
    bytes->insert(bytes->end(), block, block + got);
  }
  return 0;
}

// A path that the input's last bytes pick, each byte a name of the
// directory reached so far (from 80h on, a name in none), looked up and read
// through the image drive. The answer the FAT rules give: a directory on
// the way that is not there or is a file, 3; one whose chain is damaged,
// 30; a last name not there, 2; a directory read as a file, 5.
void check_path(const Disk &d, sim::ImageDrive &drive, const u8 *picks,
                std::size_t n, const std::vector<Slot> &root) {
  sim::DosNames names;
  std::vector<Slot> here = root;
  u16 want = 0;
  Slot last{};
  for (std::size_t i = 0; i < n; ++i) {
    bool final = i + 1 == n;
    std::string name = picks[i] < 0x80 && !here.empty()
                           ? here[picks[i] % here.size()].name
                           : "NONE" + std::to_string(picks[i]);
    names.push_back(name);
    if (want)
      continue;
    auto slot = std::find_if(here.begin(), here.end(),
                             [&name](const Slot &s) { return s.name == name; });
    std::vector<unsigned> chain;
    if (slot == here.end())
      want = final ? dos_error_file_not_found : dos_error_path_not_found;
    else if (final)
      last = *slot;
    else if (!slot->directory)
      want = dos_error_path_not_found;
    else if (!d.chain(slot->start, &chain))
      want = sim::dos_error_read_fault;
    else
      here = directory_at(d, chain);
  }
  sim::DriveEntry e;
  u16 error = drive.look_up(names, &e);
  FUZZ_CHECK(error == want, "a lookup answers " + std::to_string(error) +
                                ", the FAT rules " + std::to_string(want));
  if (error)
    return;
  FUZZ_CHECK(e.name == last.name && e.directory() == last.directory &&
                 e.size == (last.directory ? 0 : last.size),
             "the lookup found " + fuzz::shown(e.name) + ", not slot " +
                 fuzz::shown(last.name));
  std::vector<u8> bytes;
  error = read_through_reader(drive, names, &bytes);
  std::vector<unsigned> chain;
  bool sound = last.size == 0 ||
               (d.chain(last.start, &chain) &&
                chain.size() * d.cluster_bytes() >= std::size_t{last.size});
  u16 read_want = last.directory ? sim::dos_error_access_denied
                  : sound        ? 0
                                 : sim::dos_error_read_fault;
  FUZZ_CHECK(error == read_want, "a read answers " + std::to_string(error) +
                                     ", the FAT rules " +
                                     std::to_string(read_want));
  FUZZ_CHECK(drive.write(names, bytes, false) ==
                     sim::dos_error_write_protected &&
                 drive.remove(names) == sim::dos_error_write_protected,
             "an image drive took a write");
}

u32 take(Cursor &in, int width) {
  u32 v = 0;
  for (int i = 0; i < width; ++i)
    v |= u32{in.next()} << (8 * i);
  return v;
}

void write_at(int fd, std::uint64_t at, const std::vector<u8> &b) {
  if (!b.empty() &&
      ::pwrite(fd, b.data(), b.size(), static_cast<off_t>(at)) < 0)
    fuzz::broken("cannot write the sparse image");
}

// The sparse image the input describes, in a file of this process's that
// goes with it.
std::string sparse_image_of(Cursor in) {
  static const test::TempDir dir("fuzz-sparse");
  static const std::string path = (dir.path / "sparse.img").string();
  std::vector<u8> boot(512);
  boot[0] = 0xEB;
  u32 sector = take(in, 1) % 5 < 4 ? 512u << (in.next() % 4) : take(in, 2);
  put16(boot, 0x0B, sector);
  boot[0x0D] = in.next();         // sectors a cluster
  put16(boot, 0x0E, take(in, 2)); // reserved sectors
  boot[0x10] = in.next();         // FATs
  put16(boot, 0x11, take(in, 2)); // root entries
  u32 total = take(in, 4);        // total sectors
  for (int i = 0; i < 4; ++i)
    boot[0x20 + i] = static_cast<u8>(total >> (8 * i));
  boot[0x15] = 0xF8;
  put16(boot, 0x16, take(in, 2)); // sectors a FAT
  put16(boot, 0x18, take(in, 2)); // sectors a track
  std::uint64_t size = std::uint64_t{total} * sector;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || size > (std::uint64_t{1} << 32) ||
      ::ftruncate(fd, static_cast<off_t>(
                          std::max<std::uint64_t>(size, boot.size()))) != 0) {
    if (fd >= 0)
      ::close(fd);
    return "";
  }
  write_at(fd, 0, boot);
  Disk d{boot};
  std::vector<u8> fat, root;
  std::size_t half = in.left / 2;
  while (fat.size() < half)
    fat.push_back(in.next());
  while (in.left)
    root.push_back(in.next());
  write_at(fd, d.fat_at(), fat);
  write_at(fd, d.root_at(), root);
  ::close(fd);
  return path;
}

void check_sparse(const std::string &path) {
  sim::FatImage image;
  if (!sim::open_fat_image(path, &image).empty())
    return;
  const sim::FatGeometry &g = image.geometry;
  FUZZ_CHECK(std::uint64_t{g.total_sectors} * g.sector_size <= 1u << 31,
             "a volume over 2 GB was taken");
  FUZZ_CHECK(image.fat.size() == g.cluster_count + 2u &&
                 image.fat.size() <= 65526,
             "a FAT of " + std::to_string(image.fat.size()) + " entries held");
  FUZZ_CHECK(image.root.entries.size() <= g.root_entries,
             "more root entries than the root has slots");
  sim::ImageDrive drive(path);
  std::vector<sim::DriveEntry> files;
  if (drive.list({}, &files) != 0)
    return;
  std::vector<u8> block(64 << 10);
  for (const sim::DriveEntry &e : files) {
    std::unique_ptr<sim::FileReader> reader;
    if (e.directory())
      continue;
    u16 error = drive.open_reader({e.name}, &reader);
    FUZZ_CHECK(error == 0 || error == sim::dos_error_read_fault,
               e.name + ": its open answers " + std::to_string(error));
    if (error)
      continue;
    std::size_t got = 0;
    error = reader->read(block.data(), block.size(), &got);
    FUZZ_CHECK(error == 0 || error == sim::dos_error_read_fault,
               e.name + ": its first block answers " + std::to_string(error));
    FUZZ_CHECK(got <= std::min<std::size_t>(block.size(), e.size),
               e.name + ": a block larger than the file");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0 || size > 8192)
    return 0;
  Cursor in{data + 1, size - 1};
  if (data[0] % 4 == 3) {
    std::string path = sparse_image_of(in);
    if (!path.empty())
      check_sparse(path);
    return 0;
  }
  std::vector<u8> bytes =
      data[0] % 4 == 0 ? std::vector<u8>(data + 1, data + size) : volume_of(in);
  sim::FatImage image;
  if (!sim::load_fat_image(nullptr, bytes, &image).empty())
    return 0;
  Disk d{bytes};
  if (image.geometry.from_boot_sector) {
    FUZZ_CHECK(d.clusters() == image.geometry.cluster_count,
               "cluster count " + std::to_string(image.geometry.cluster_count) +
                   ", the boot sector gives " + std::to_string(d.clusters()));
    std::vector<Slot> root = files_in(d, {d.root_at()}, d.field(0x11, 2) * 32);
    check_directory(d, image, {}, root, 3);
    sim::ImageDrive drive(std::move(image));
    std::size_t n = std::min<std::size_t>(size, 1 + data[size - 1] % 4);
    check_path(d, drive, data + size - n, n, root);
  }
  return 0;
}
