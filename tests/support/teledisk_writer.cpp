#include "support/teledisk_writer.h"

#include <algorithm>

#include "support/lzhuf_pack.h"

namespace test {

namespace {

void put16(std::vector<u8> *out, std::size_t v) {
  out->push_back(static_cast<u8>(v));
  out->push_back(static_cast<u8>(v >> 8));
}

// Equal 2-byte words in a row, as (count, word) pairs.
std::vector<u8> as_word_runs(const std::vector<u8> &data) {
  std::vector<u8> out;
  for (std::size_t at = 0; at + 1 < data.size();) {
    std::size_t run = 1;
    while (at + 2 * run + 1 < data.size() && data[at + 2 * run] == data[at] &&
           data[at + 2 * run + 1] == data[at + 1])
      ++run;
    put16(&out, run);
    out.push_back(data[at]);
    out.push_back(data[at + 1]);
    at += 2 * run;
  }
  return out;
}

// How often the pattern of `length` bytes at `at` comes in a row there.
std::size_t repeats(const std::vector<u8> &data, std::size_t at,
                    std::size_t length) {
  std::size_t n = 0;
  while (
      n < 255 && at + (n + 1) * length <= data.size() &&
      std::equal(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + length),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n * length)))
    ++n;
  return n;
}

// Runs of patterns of 2, 4 or 8 bytes where they repeat, the bytes
// between as literals of at most 255.
std::vector<u8> as_runs(const std::vector<u8> &data) {
  std::vector<u8> out, literal;
  auto flush = [&] {
    if (literal.empty())
      return;
    out.push_back(0);
    out.push_back(static_cast<u8>(literal.size()));
    out.insert(out.end(), literal.begin(), literal.end());
    literal.clear();
  };
  for (std::size_t at = 0; at < data.size();) {
    std::size_t best = 0, best_length = 0;
    for (std::size_t length : {2u, 4u, 8u}) {
      std::size_t n = repeats(data, at, length);
      if (n >= 2 && n * length > best * best_length) {
        best = n;
        best_length = length;
      }
    }
    if (best == 0) {
      literal.push_back(data[at++]);
      if (literal.size() == 255)
        flush();
      continue;
    }
    flush();
    out.push_back(static_cast<u8>(best_length / 2));
    out.push_back(static_cast<u8>(best));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + best_length));
    at += best * best_length;
  }
  flush();
  return out;
}

void put_sector(std::vector<u8> *out, const TdSector &s) {
  u8 check = static_cast<u8>(s.check >= 0 ? s.check : teledisk_crc(s.data));
  out->insert(out->end(),
              {s.cylinder, s.head, s.number, s.size_code, s.flags, check});
  if (s.flags & 0x30)
    return;
  std::vector<u8> record = {s.encoding};
  std::vector<u8> body = s.encoding == 1   ? as_word_runs(s.data)
                         : s.encoding == 2 ? as_runs(s.data)
                                           : s.data;
  record.insert(record.end(), body.begin(), body.end());
  if (s.stored)
    record = *s.stored;
  put16(out, record.size());
  out->insert(out->end(), record.begin(), record.end());
}

} // namespace

std::vector<u8> teledisk_file(const TdImage &image) {
  bool comment = !image.comment.empty();
  std::vector<u8> out = {
      'T',  'D',        0,    0x5A,
      0x15, 0x02,       0x04, static_cast<u8>(comment ? 0x80 : 0),
      0,    image.sides};
  put16(&out, teledisk_crc(out));
  if (comment) {
    std::vector<u8> block;
    put16(&block, image.comment.size());
    block.insert(block.end(), {99, 11, 31, 23, 59, 58});
    block.insert(block.end(), image.comment.begin(), image.comment.end());
    put16(&out, teledisk_crc(block));
    out.insert(out.end(), block.begin(), block.end());
  }
  for (const TdTrack &t : image.tracks) {
    std::vector<u8> header = {static_cast<u8>(t.sectors.size()), t.cylinder,
                              t.head};
    header.push_back(static_cast<u8>(teledisk_crc(header)));
    out.insert(out.end(), header.begin(), header.end());
    for (const TdSector &s : t.sectors)
      put_sector(&out, s);
  }
  out.insert(out.end(), {0xFF, 0, 0, 0});
  return out;
}

TdImage teledisk_of_raw(std::span<const u8> raw, unsigned per_track,
                        unsigned heads, unsigned interleave) {
  TdImage image;
  std::size_t tracks = raw.size() / 512 / per_track;
  for (std::size_t t = 0; t < tracks; ++t) {
    TdTrack track{static_cast<u8>(t / heads), static_cast<u8>(t % heads), {}};
    // Slot by slot round the track, each sector interleave slots after the
    // one before it, or the next free slot after that.
    std::vector<int> slot_of(per_track, -1);
    for (unsigned n = 0, slot = 0; n < per_track;
         ++n, slot = (slot + interleave) % per_track) {
      while (slot_of[slot] >= 0)
        slot = (slot + 1) % per_track;
      slot_of[slot] = static_cast<int>(n);
    }
    for (int n : slot_of) {
      std::size_t at = (t * per_track + static_cast<std::size_t>(n)) * 512;
      std::vector<u8> data(raw.begin() + static_cast<std::ptrdiff_t>(at),
                           raw.begin() + static_cast<std::ptrdiff_t>(at + 512));
      // libdsk reads a pattern record of one run only, as dsktrans writes
      // it for a sector of one repeated word.
      u8 encoding =
          as_word_runs(data).size() == 4
              ? 1
              : static_cast<u8>((t + static_cast<std::size_t>(n)) % 2 * 2);
      track.sectors.push_back(td_sector(track.cylinder, track.head,
                                        static_cast<u8>(n + 1), 2, 0,
                                        std::move(data), encoding));
    }
    image.tracks.push_back(track);
  }
  return image;
}

} // namespace test
