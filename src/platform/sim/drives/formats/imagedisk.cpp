// ImageDisk (.IMD): an ASCII header and comment ended by 1Ah, then one
// record a track as it was found on the diskette: its mode (rate and
// density), cylinder, head (with two flags for the optional maps), sector
// count and size code, the sector numbers in the order the sectors passed
// the head, the optional cylinder and head maps, and a data record for each
// sector: its type, then the sector's bytes, or one byte that fills it.
//
// The file is read twice: once to check every record and find the
// diskette's geometry, once to place each sector. Nothing is kept of a
// track but the track being read, so that the working memory is the image
// made and a map of which of its sectors were found.
#include "platform/sim/drives/formats/image_format.h"

#include <algorithm>
#include <array>

namespace sim::formats {

namespace {

constexpr u8 comment_end = 0x1A;
constexpr u8 cylinder_map_flag = 0x80, head_map_flag = 0x40;
constexpr u8 last_mode = 5;      // 500, 300 or 250 kbps, FM or MFM
constexpr u8 last_size_code = 6; // 128 << 6: 8192 bytes
constexpr u8 last_record_type = 8;

// The types of a sector's data record. Types 2, 4, 6 and 8 hold one byte
// that fills the sector; 3, 4, 7 and 8 carry a deleted-data mark, which
// alone is no fault.
bool record_is_readable(u8 type) { return type >= 1 && type <= 4; }
bool record_is_filled(u8 type) { return type != 0 && type % 2 == 0; }

struct SectorRecord {
  u8 number = 0;
  u8 type = 0;
  std::span<const u8> data; // the sector's bytes, or its fill byte
};

struct Track {
  u8 cylinder = 0, head = 0, count = 0, size_code = 0;
  u32 size = 0;
  std::array<SectorRecord, 255> sectors;
};

struct Reader {
  std::span<const u8> file;
  std::size_t at = 0;

  bool done() const { return at == file.size(); }
  bool take(std::size_t n, std::span<const u8> *out) {
    if (n > file.size() - at)
      return false;
    *out = file.subspan(at, n);
    at += n;
    return true;
  }
};

std::string where(const Track &t) {
  return "cylinder " + std::to_string(t.cylinder) + " head " +
         std::to_string(t.head);
}

// The next track record of r into *t: "" or what is wrong with it.
std::string read_track(Reader &r, Track *t) {
  std::span<const u8> header;
  if (!r.take(5, &header))
    return "the ImageDisk image ends inside a track's header";
  u8 mode = header[0], flags = header[2] & (cylinder_map_flag | head_map_flag);
  t->cylinder = header[1];
  t->head = header[2] & ~(cylinder_map_flag | head_map_flag);
  t->count = header[3];
  if (mode > last_mode)
    return "the ImageDisk image has a track of mode " + std::to_string(mode);
  if (t->head > 1)
    return "the ImageDisk image has a track of head " + std::to_string(t->head);
  if (header[4] > last_size_code)
    return "the ImageDisk image has a sector size code of " +
           std::to_string(header[4]) + " at " + where(*t);
  t->size_code = header[4];
  t->size = 128u << t->size_code;
  std::span<const u8> numbers, unused;
  if (!r.take(t->count, &numbers) ||
      ((flags & cylinder_map_flag) && !r.take(t->count, &unused)) ||
      ((flags & head_map_flag) && !r.take(t->count, &unused)))
    return "the ImageDisk image ends inside " + where(*t);
  for (std::size_t i = 0; i < t->count; ++i) {
    SectorRecord &s = t->sectors[i];
    std::span<const u8> type;
    if (!r.take(1, &type))
      return "the ImageDisk image ends inside " + where(*t);
    s = {numbers[i], type[0], {}};
    if (s.type > last_record_type)
      return "the ImageDisk image has a sector record of type " +
             std::to_string(s.type) + " at " + where(*t);
    std::size_t length = s.type == 0                ? 0
                         : record_is_filled(s.type) ? 1
                                                    : t->size;
    if (!r.take(length, &s.data))
      return "the ImageDisk image ends inside " + where(*t);
  }
  return "";
}

// The value counted most often (the larger on a tie).
template <std::size_t N> std::size_t most_common(const std::array<u32, N> &n) {
  std::size_t best = 0;
  for (std::size_t v = 0; v < N; ++v)
    if (n[v] >= n[best])
      best = v;
  return best;
}

// Where a raw image puts the sectors: the most common track, over every
// cylinder and head up to the highest found.
struct Geometry {
  u32 cylinders = 0, heads = 0, track_sectors = 0, sector_size = 0;
  u32 first_number = 0; // the number of a track's first sector
  std::uint64_t sectors() const {
    return std::uint64_t{cylinders} * heads * track_sectors;
  }
};

struct Census {
  std::array<u32, 256> track_sectors{}, first_numbers{};
  std::array<u32, last_size_code + 1> size_codes{};
  u32 highest_cylinder = 0, highest_head = 0;
  bool any = false;
};

void count_track(const Track &t, Census *c) {
  // A track found without sectors (unformatted, or beyond reading) is
  // still a track of the diskette: its sectors are unreadable, not gone.
  c->highest_cylinder = std::max<u32>(c->highest_cylinder, t.cylinder);
  c->highest_head = std::max<u32>(c->highest_head, t.head);
  if (t.count == 0)
    return;
  c->any = true;
  ++c->track_sectors[t.count];
  ++c->size_codes[t.size_code];
  u8 lowest = 255;
  for (std::size_t i = 0; i < t.count; ++i)
    lowest = std::min(lowest, t.sectors[i].number);
  ++c->first_numbers[lowest];
}

Geometry geometry_of(const Census &c) {
  Geometry g;
  g.cylinders = c.highest_cylinder + 1;
  g.heads = c.highest_head + 1;
  g.track_sectors = static_cast<u32>(most_common(c.track_sectors));
  g.sector_size = 128u << most_common(c.size_codes);
  g.first_number = static_cast<u32>(most_common(c.first_numbers));
  return g;
}

// The state of each sector of the image while it is made.
enum class Held : u8 { no, unreadable, readable };

void place_track(const Track &t, const Geometry &g, SectorImage *image,
                 std::vector<Held> *held) {
  if (t.size != g.sector_size)
    return; // no raw image holds a sector of another size
  // A sector goes where the drive found it, by the track's cylinder and
  // head: the maps give the numbers written in the sectors' headers, which
  // a copy-protected diskette sets apart from them, and a raw image holds
  // what each place of the diskette holds.
  for (std::size_t i = 0; i < t.count; ++i) {
    const SectorRecord &s = t.sectors[i];
    if (s.number < g.first_number ||
        s.number >= g.first_number + g.track_sectors)
      continue; // outside the track a raw image holds
    std::size_t slot =
        (std::size_t{t.cylinder} * g.heads + t.head) * g.track_sectors +
        (s.number - g.first_number);
    // A sector recorded twice counts once it was read.
    Held &h = (*held)[slot];
    if (h == Held::readable)
      continue;
    if (!record_is_readable(s.type)) {
      h = Held::unreadable;
      continue;
    }
    h = Held::readable;
    auto into = image->bytes.begin() +
                static_cast<std::ptrdiff_t>(slot * g.sector_size);
    if (record_is_filled(s.type))
      std::fill_n(into, g.sector_size, s.data[0]);
    else
      std::copy(s.data.begin(), s.data.end(), into);
  }
}

} // namespace

std::string decode_imagedisk(std::span<const u8> file, SectorImage *image) {
  *image = {};
  static constexpr u8 signature[] = {'I', 'M', 'D', ' '};
  if (file.size() < sizeof signature ||
      !std::equal(std::begin(signature), std::end(signature), file.begin()))
    return "no ImageDisk header";
  auto end = std::find(file.begin(), file.end(), comment_end);
  if (end == file.end())
    return "the ImageDisk image has no end to its comment";
  std::size_t tracks_at = static_cast<std::size_t>(end - file.begin()) + 1;
  Track track;
  Census census;
  for (Reader r{file, tracks_at}; !r.done();) {
    if (std::string fault = read_track(r, &track); !fault.empty())
      return fault;
    count_track(track, &census);
  }
  if (!census.any)
    return "the ImageDisk image holds no sectors";
  Geometry g = geometry_of(census);
  if (g.sectors() * g.sector_size > most_image_bytes)
    return "the ImageDisk image claims " +
           std::to_string(g.sectors() * g.sector_size >> 20) +
           " MB of sectors, more than 64 MB";
  image->sector_size = g.sector_size;
  image->bytes.assign(static_cast<std::size_t>(g.sectors()) * g.sector_size, 0);
  std::vector<Held> held(static_cast<std::size_t>(g.sectors()), Held::no);
  for (Reader r{file, tracks_at}; !r.done();) {
    read_track(r, &track);
    place_track(track, g, image, &held);
  }
  for (std::size_t slot = 0; slot < held.size(); ++slot)
    if (held[slot] != Held::readable)
      image->unreadable.push_back(slot);
  return "";
}

} // namespace sim::formats
