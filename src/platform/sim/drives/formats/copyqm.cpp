// A CopyQM image: a 133-byte header (the boot sector's parameters, the
// diskette's geometry, a description, a checksum), a comment of the length
// the header gives, and then the sectors in a raw image's order, run-length
// encoded: a signed 16-bit count, positive for that many bytes as they are,
// negative for one byte repeated that many times.
//
// CopyQM leaves out the cylinders past the last one the volume uses; the
// header says how many it holds. The rest of the diskette reads as zeros,
// as a freshly formatted one would: nothing on the volume lies there.
#include <algorithm>
#include <cstring>

#include "platform/sim/drives/formats/image_format.h"

namespace sim::formats {

namespace {

using u64 = std::uint64_t;

constexpr std::size_t header_size = 133;
// Where the header keeps its fields.
constexpr std::size_t at_sector_size = 0x03, at_total_sectors = 0x0B,
                      at_track_sectors = 0x10, at_heads = 0x12,
                      at_total_sectors_32 = 0x18, at_used_cylinders = 0x5A,
                      at_cylinders = 0x5B, at_comment_size = 0x6F;

u32 le16(std::span<const u8> b, std::size_t at) {
  return static_cast<u32>(b[at] | b[at + 1] << 8);
}

u32 le32(std::span<const u8> b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

bool power_of_two(u32 n) { return n != 0 && (n & (n - 1)) == 0; }

struct Geometry {
  u32 sector_size, track_sectors, heads, cylinders, used_cylinders;
  u64 cylinder_bytes() const {
    return u64{sector_size} * track_sectors * heads;
  }
};

// The header's geometry, each field checked before it sizes anything.
std::string geometry_of(std::span<const u8> h, Geometry *g) {
  g->sector_size = le16(h, at_sector_size);
  g->track_sectors = le16(h, at_track_sectors);
  g->heads = le16(h, at_heads);
  g->used_cylinders = h[at_used_cylinders];
  g->cylinders = std::max<u32>(h[at_cylinders], g->used_cylinders);
  if (!power_of_two(g->sector_size) || g->sector_size < 128 ||
      g->sector_size > 8192)
    return "the CopyQM header gives a sector size of " +
           std::to_string(g->sector_size);
  if (g->heads != 1 && g->heads != 2)
    return "the CopyQM header gives " + std::to_string(g->heads) + " heads";
  if (g->track_sectors == 0 || g->track_sectors > 255)
    return "the CopyQM header gives " + std::to_string(g->track_sectors) +
           " sectors a track";
  // Some images name no cylinder count: the volume's size gives it.
  if (g->cylinders == 0) {
    u64 total = le16(h, at_total_sectors) ? le16(h, at_total_sectors)
                                          : le32(h, at_total_sectors_32);
    u64 track_set = u64{g->track_sectors} * g->heads;
    g->cylinders = static_cast<u32>(
        std::min<u64>(256, (total + track_set - 1) / track_set));
  }
  if (g->cylinders == 0)
    return "the CopyQM header gives no cylinders";
  u64 bytes = g->cylinder_bytes() * g->cylinders;
  if (bytes > most_image_bytes)
    return "the CopyQM header claims " + std::to_string(bytes) +
           " bytes of sectors, more than 64 MB";
  return "";
}

std::string ends_inside(const Geometry &g, u64 decoded) {
  return "the CopyQM image ends inside cylinder " +
         std::to_string(decoded / g.cylinder_bytes());
}

// The runs of body into image, which has the diskette's size: "" or what
// is wrong with them.
std::string expand_runs(std::span<const u8> body, const Geometry &g,
                        std::vector<u8> *image) {
  std::string more = "the CopyQM image holds more than its " +
                     std::to_string(g.cylinders) + " cylinders";
  std::size_t at = 0, out = 0;
  while (at < body.size()) {
    // Nothing follows the last cylinder, not even an empty run.
    if (out == image->size())
      return more;
    if (body.size() - at < 2)
      return ends_inside(g, out);
    auto count = static_cast<std::int16_t>(le16(body, at));
    at += 2;
    std::size_t n = count < 0 ? static_cast<std::size_t>(-count)
                              : static_cast<std::size_t>(count);
    if (image->size() - out < n)
      return more;
    std::size_t stored = count < 0 ? 1 : n;
    if (body.size() - at < stored)
      return ends_inside(g, out);
    if (count < 0)
      std::memset(image->data() + out, body[at], n);
    else if (n > 0)
      std::memcpy(image->data() + out, body.data() + at, n);
    at += stored;
    out += n;
  }
  if (out < g.used_cylinders * g.cylinder_bytes())
    return ends_inside(g, out);
  return "";
}

} // namespace

std::string decode_copyqm(std::span<const u8> file, SectorImage *image) {
  if (file.size() < header_size)
    return "the CopyQM header is cut short";
  if (file[0] != 'C' || file[1] != 'Q' || file[2] != 0x14)
    return "no CopyQM header";
  // The header's last byte makes the sum of all of its bytes zero.
  u8 sum = 0;
  for (std::size_t i = 0; i < header_size; ++i)
    sum = static_cast<u8>(sum + file[i]);
  if (sum != 0)
    return "the CopyQM header's checksum is wrong";
  Geometry g{};
  if (std::string fault = geometry_of(file, &g); !fault.empty())
    return fault;
  std::size_t body_at = header_size + le16(file, at_comment_size);
  if (body_at > file.size())
    return "the CopyQM comment runs past the file's end";
  image->sector_size = g.sector_size;
  image->bytes.assign(
      static_cast<std::size_t>(g.cylinder_bytes() * g.cylinders), 0);
  image->unreadable.clear();
  std::string fault = expand_runs(file.subspan(body_at), g, &image->bytes);
  if (!fault.empty())
    *image = {};
  return fault;
}

} // namespace sim::formats
