// TeleDisk images: a 12-byte header ("TD", or "td" when all after it is
// packed with LZHUF), an optional comment, then track records, each a
// header and its sectors' records, up to a track header whose count is
// FFh. The file is walked twice: once to learn the diskette's geometry
// from the sectors it holds, once to place their data, so that nothing
// but the image itself is sized by what the file claims.
#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <memory>

#include "platform/sim/drives/formats/image_format.h"
#include "platform/sim/drives/formats/lzhuf.h"

namespace sim::formats {

namespace {

constexpr std::size_t header_bytes = 12;
constexpr std::size_t comment_header_bytes = 10;
constexpr unsigned largest_size_code = 6; // 8 KB sectors
constexpr unsigned most_heads = 2;

// What a sector header's flags say.
constexpr u8 data_error = 0x02;
constexpr u8 not_allocated = 0x10; // left out: free in the diskette's FAT
constexpr u8 no_data_field = 0x20;
constexpr u8 no_id_field = 0x40; // data found between sectors, no sector
constexpr u8 no_data_block = not_allocated | no_data_field;

// CRC-16 of polynomial A097h from 0, most significant bit first. A
// diskette's every sector is checked, so the bytes go eight at a time:
// of[k][x] is the check of byte x followed by k zero bytes, and as the
// check is linear in its bytes, eight bytes' checks add up by XOR.
constexpr std::size_t check_step = 8;
struct CheckTable {
  u16 of[check_step][256];
  constexpr CheckTable() : of() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned crc = byte << 8;
      for (int bit = 0; bit < 8; ++bit)
        crc = crc & 0x8000 ? (crc << 1 ^ 0xA097) & 0xFFFF : crc << 1 & 0xFFFF;
      of[0][byte] = static_cast<u16>(crc);
    }
    for (std::size_t k = 1; k < check_step; ++k)
      for (unsigned byte = 0; byte < 256; ++byte)
        of[k][byte] = static_cast<u16>((of[k - 1][byte] & 0xFF) << 8 ^
                                       of[0][of[k - 1][byte] >> 8]);
  }
};
constexpr CheckTable check_table;

u16 check_of(std::span<const u8> bytes) {
  const auto &of = check_table.of;
  u16 crc = 0;
  std::size_t i = 0;
  for (; i + check_step <= bytes.size(); i += check_step) {
    u16 next =
        static_cast<u16>(of[check_step - 1][(crc >> 8 ^ bytes[i]) & 0xFF] ^
                         of[check_step - 2][(crc ^ bytes[i + 1]) & 0xFF]);
    for (std::size_t k = 2; k < check_step; ++k)
      next = static_cast<u16>(next ^ of[check_step - 1 - k][bytes[i + k]]);
    crc = next;
  }
  for (; i < bytes.size(); ++i)
    crc = static_cast<u16>(crc << 8 ^ of[0][(crc >> 8 ^ bytes[i]) & 0xFF]);
  return crc;
}

// The unpacked records and the image made from them are held at once, so
// each gets half of what any image may hold.
constexpr std::size_t most_unpacked_bytes = most_image_bytes / 2;
constexpr std::size_t most_teledisk_image_bytes = most_image_bytes / 2;

// The records after the image header, unpacked once when the header says
// "td": the walks read them twice.
std::string unpack(std::span<const u8> packed, std::vector<u8> *body) {
  auto decoder = std::make_unique<LzhufDecoder>();
  lzhuf_start(decoder.get(), packed);
  constexpr std::size_t chunk = 64 << 10;
  for (;;) {
    if (body->size() == most_unpacked_bytes) {
      u8 more;
      return lzhuf_read(decoder.get(), &more, 1)
                 ? "the TeleDisk image unpacks to more than 32 MB"
                 : "";
    }
    std::size_t had = body->size();
    std::size_t want = std::min(chunk, most_unpacked_bytes - had);
    if (body->capacity() < had + want)
      body->reserve(std::min(most_unpacked_bytes,
                             std::max(2 * body->capacity(), had + want)));
    body->resize(had + want);
    std::size_t got = lzhuf_read(decoder.get(), body->data() + had, want);
    body->resize(had + got);
    if (got < want)
      return "";
  }
}

struct Body {
  std::span<const u8> bytes;
  std::size_t at = 0;
};

// The next n bytes of the body, or false where it ends first.
bool take(Body *body, std::size_t n, std::span<const u8> *bytes) {
  if (n > body->bytes.size() - body->at)
    return false;
  *bytes = body->bytes.subspan(body->at, n);
  body->at += n;
  return true;
}

// One sector as a track record holds it. It goes where its track is: the
// cylinder and head of its ID field may differ (some formats number them
// otherwise), and a raw image is laid out by the tracks themselves.
struct Sector {
  unsigned cylinder, head; // of the track
  u8 number, size_code, flags, check;
  std::span<const u8> block; // encoding, then the data; empty when none
};

std::string ends_inside(unsigned cylinder, unsigned head) {
  return "the TeleDisk image ends inside cylinder " + std::to_string(cylinder) +
         ", head " + std::to_string(head);
}

// Skips the comment when the header says there is one.
bool skip_comment(Body *body, std::span<const u8> file) {
  if (!(file[7] & 0x80))
    return true;
  std::span<const u8> header, text;
  if (!take(body, comment_header_bytes, &header))
    return false;
  return take(body, header[2] | std::size_t{header[3]} << 8, &text);
}

// A track's sectors, each handed to visit. "" or what is wrong.
template <typename Visit>
std::string walk_track(Body *body, unsigned cylinder, unsigned head,
                       unsigned count, Visit &visit) {
  for (unsigned i = 0; i < count; ++i) {
    std::span<const u8> h, size;
    if (!take(body, 6, &h))
      return ends_inside(cylinder, head);
    Sector sector{cylinder, head, h[2], h[3], h[4], h[5], {}};
    if (!(sector.flags & no_data_block)) {
      if (!take(body, 2, &size))
        return ends_inside(cylinder, head);
      std::size_t bytes = size[0] | std::size_t{size[1]} << 8;
      // A record of no bytes lacks even its encoding: the sector is
      // unreadable, as one without data.
      if (!take(body, bytes, &sector.block))
        return ends_inside(cylinder, head);
    }
    visit(sector);
  }
  return "";
}

// Every sector of the records (all after the file's header, unpacked),
// in their order, handed to visit. "" or what is wrong. Records that end
// between two tracks end the image as the end mark would.
template <typename Visit>
std::string walk(std::span<const u8> file, std::span<const u8> records,
                 Visit visit) {
  Body body{records};
  if (!skip_comment(&body, file))
    return "the TeleDisk image ends inside its comment";
  for (;;) {
    std::span<const u8> count;
    if (!take(&body, 1, &count) || count[0] == 0xFF)
      return "";
    std::array<u8, 3> h{count[0]};
    std::span<const u8> rest;
    if (!take(&body, 2, &rest))
      return "the TeleDisk image ends inside a track header";
    h[1] = rest[0];
    h[2] = rest[1];
    std::span<const u8> check;
    if (!take(&body, 1, &check))
      return "the TeleDisk image ends inside a track header";
    unsigned cylinder = h[1], head = h[2] & 0x7F; // bit 7: single density
    if ((check_of(h) & 0xFF) != check[0])
      return "the track header of cylinder " + std::to_string(cylinder) +
             " is damaged";
    if (head >= most_heads)
      return "the TeleDisk image has a track on head " + std::to_string(head);
    std::string wrong = walk_track(&body, cylinder, head, h[0], visit);
    if (!wrong.empty())
      return wrong;
  }
}

std::size_t size_of(unsigned size_code) {
  return std::size_t{128} << size_code;
}

// The sector numbers of each size that each track holds, by cylinder and
// head; sectors without an ID field are no sectors of the diskette.
struct Survey {
  std::vector<std::array<std::bitset<256>, largest_size_code + 1>> numbers =
      std::vector<std::array<std::bitset<256>, largest_size_code + 1>>(
          256 * most_heads);
  void operator()(const Sector &s) {
    if (!(s.flags & no_id_field) && s.size_code <= largest_size_code)
      numbers[s.cylinder * most_heads + s.head][s.size_code].set(s.number);
  }
};

// What the diskette is: its most common sector size and number of
// sectors a track, numbered from the most common lowest, on every track
// up to the last that holds such sectors.
struct Geometry {
  unsigned size_code = 0, first = 0, per_track = 0, cylinders = 0, heads = 0;
  std::size_t sectors() const {
    return std::size_t{cylinders} * heads * per_track;
  }
};

// The value that most often comes up; of equal ones, the first that
// better prefers.
template <typename Count, typename Better>
unsigned most_common(const Count &counts, Better better) {
  unsigned pick = 0;
  for (unsigned v = 1; v < counts.size(); ++v)
    if (counts[v] > counts[pick] ||
        (counts[v] == counts[pick] && better(v, pick)))
      pick = v;
  return pick;
}

std::string geometry_of(const Survey &survey, Geometry *g) {
  std::array<std::size_t, largest_size_code + 1> of_size{};
  for (const auto &track : survey.numbers)
    for (unsigned code = 0; code <= largest_size_code; ++code)
      of_size[code] += track[code].count();
  g->size_code =
      most_common(of_size, [](unsigned a, unsigned b) { return a < b; });
  if (of_size[g->size_code] == 0)
    return "the TeleDisk image holds no sectors";
  std::array<std::size_t, 256> lowest{};
  std::array<std::size_t, 257> count{};
  for (std::size_t t = 0; t < survey.numbers.size(); ++t) {
    const std::bitset<256> &numbers = survey.numbers[t][g->size_code];
    if (numbers.none())
      continue;
    unsigned low = 0;
    while (!numbers[low])
      ++low;
    ++lowest[low];
    ++count[numbers.count()];
    g->cylinders =
        std::max(g->cylinders, static_cast<unsigned>(t / most_heads) + 1);
    g->heads = std::max(g->heads, static_cast<unsigned>(t % most_heads) + 1);
  }
  g->first = most_common(lowest, [](unsigned a, unsigned b) { return a < b; });
  g->per_track =
      most_common(count, [](unsigned a, unsigned b) { return a > b; });
  if (g->sectors() * size_of(g->size_code) > most_teledisk_image_bytes)
    return "the TeleDisk image's diskette would pass 32 MB";
  return "";
}

// A sector's data as its encoding gives it, into out (the sector's size):
// false when the record does not make exactly one sector.
bool expand(std::span<const u8> block, std::span<u8> out) {
  std::span<const u8> in = block.subspan(1);
  std::size_t at = 0, from = 0;
  // n bytes from the record, repeated times times.
  auto put = [&](std::size_t n, std::size_t times) {
    if (n > in.size() - from || n * times > out.size() - at)
      return false;
    for (std::size_t t = 0; t < times; ++t, at += n)
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), n,
                  out.begin() + static_cast<std::ptrdiff_t>(at));
    from += n;
    return true;
  };
  auto next = [&](std::size_t n, std::size_t *value) {
    if (n > in.size() - from)
      return false;
    *value = 0;
    for (std::size_t i = 0; i < n; ++i)
      *value |= std::size_t{in[from + i]} << (8 * i);
    from += n;
    return true;
  };
  switch (block[0]) {
  case 0: // the bytes themselves
    return in.size() == out.size() && put(in.size(), 1);
  case 1: // runs of a 2-byte pattern: a count, then the pattern
    while (at < out.size()) {
      std::size_t times = 0;
      if (!next(2, &times) || !put(2, times))
        return false;
    }
    return true;
  case 2: // runs of a pattern of 2n bytes, or n bytes as they are (n = 0)
    while (at < out.size()) {
      std::size_t kind = 0, n = 0;
      if (!next(1, &kind) || !next(1, &n))
        return false;
      if (!(kind == 0 ? put(n, 1) : put(2 * kind, n)))
        return false;
    }
    return true;
  }
  return false;
}

// Puts each sector the geometry has a place for into the image: the first
// of its records that gives its data whole, with the check it was stored
// with. A place no such record fills is unreadable.
struct Placing {
  Geometry g;
  SectorImage *image;
  std::vector<bool> read;
  void operator()(const Sector &s) {
    if (s.flags & no_id_field || s.size_code != g.size_code ||
        s.number < g.first || s.number - g.first >= g.per_track ||
        s.cylinder >= g.cylinders || s.head >= g.heads)
      return;
    std::size_t index =
        (std::size_t{s.cylinder} * g.heads + s.head) * g.per_track +
        (s.number - g.first);
    if (read[index] || s.block.empty() || s.flags & data_error)
      return;
    std::span<u8> place =
        std::span(image->bytes)
            .subspan(index * size_of(g.size_code), size_of(g.size_code));
    if (expand(s.block, place) && (check_of(place) & 0xFF) == s.check)
      read[index] = true;
    else
      std::fill(place.begin(), place.end(), u8{0});
  }
};

std::string header_fault(std::span<const u8> file) {
  if (file.size() < header_bytes)
    return "the TeleDisk image ends inside its header";
  bool packed = file[0] == 't' && file[1] == 'd';
  if (!packed && !(file[0] == 'T' && file[1] == 'D'))
    return "no TeleDisk image";
  if (check_of(file.first(10)) != (file[10] | file[11] << 8))
    return "the TeleDisk header is damaged";
  // Before version 2.0 the advanced compression was another (LZW).
  if (packed && file[4] < 0x20)
    return "the TeleDisk image is packed as before version 2, not read";
  return "";
}

} // namespace

std::string decode_teledisk(std::span<const u8> file, SectorImage *image) {
  *image = {};
  if (std::string wrong = header_fault(file); !wrong.empty())
    return wrong;
  std::vector<u8> unpacked;
  std::span<const u8> records = file.subspan(header_bytes);
  if (file[0] == 't') {
    if (std::string wrong = unpack(records, &unpacked); !wrong.empty())
      return wrong;
    records = unpacked;
  }
  Survey survey;
  if (std::string wrong = walk(file, records, std::ref(survey)); !wrong.empty())
    return wrong;
  Geometry g;
  if (std::string wrong = geometry_of(survey, &g); !wrong.empty())
    return wrong;
  image->sector_size = static_cast<u32>(size_of(g.size_code));
  image->bytes.assign(g.sectors() * image->sector_size, 0);
  Placing placing{g, image, std::vector<bool>(g.sectors())};
  if (std::string wrong = walk(file, records, std::ref(placing));
      !wrong.empty())
    return wrong;
  for (std::size_t i = 0; i < g.sectors(); ++i)
    if (!placing.read[i])
      image->unreadable.push_back(i);
  return "";
}

} // namespace sim::formats
