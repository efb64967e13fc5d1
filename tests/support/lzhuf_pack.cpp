#include "support/lzhuf_pack.h"

#include <algorithm>

#include "platform/sim/drives/formats/lzhuf.h"

namespace test {

namespace {

using namespace sim::formats;

struct BitWriter {
  std::vector<u8> bytes;
  unsigned filled = 8; // bits of bytes.back() in use
  void put(unsigned bit) {
    if (filled == 8) {
      bytes.push_back(0);
      filled = 0;
    }
    bytes.back() = static_cast<u8>(bytes.back() | bit << (7 - filled));
    ++filled;
  }
  // The low `length` bits of bits, the highest first.
  void put(unsigned bits, unsigned length) {
    while (length)
      put((bits >> --length) & 1);
  }
};

// The symbol's path from the root, as the decoder walks it: a node's right
// child sits after its left, so the step to it is a 1. Then the symbol is
// counted, as the decoder counts it.
void put_symbol(BitWriter *out, LzhufTree *tree, unsigned symbol) {
  std::vector<unsigned> steps;
  for (unsigned place = tree->parent[lzhuf_nodes + symbol];
       place != lzhuf_root;) {
    unsigned up = tree->parent[place];
    steps.push_back(place - tree->child[up]);
    place = up;
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    out->put(*step);
  lzhuf_tree_count(tree, symbol);
}

void put_distance(BitWriter *out, unsigned distance_less_one) {
  unsigned upper = distance_less_one >> 6;
  out->put(lzhuf_distance_code(upper), lzhuf_distance_code_length(upper));
  out->put(distance_less_one & 63, 6);
}

// Positions by the hash of the 3 bytes there, each with the one before
// it of the same hash.
struct Chains {
  std::vector<int> latest = std::vector<int>(1 << 14, -1);
  std::vector<int> before;
  static unsigned hash(const u8 *p) {
    return (p[0] * 2654435761u ^ p[1] * 40503u ^ p[2]) & ((1 << 14) - 1);
  }
  void add(const std::vector<u8> &text, std::size_t at) {
    if (at + 3 > text.size())
      return;
    unsigned h = hash(&text[at]);
    before[at] = latest[h];
    latest[h] = static_cast<int>(at);
  }
};

} // namespace

std::vector<u8> lzhuf_pack(std::span<const u8> bytes) {
  // The window starts full of blanks, which matches may take from.
  std::vector<u8> text(lzhuf_window, ' ');
  text.insert(text.end(), bytes.begin(), bytes.end());
  Chains chains;
  chains.before.assign(text.size(), -1);
  // The last blanks are enough to find runs of them.
  for (std::size_t at = lzhuf_window - lzhuf_longest; at < lzhuf_window; ++at)
    chains.add(text, at);
  LzhufTree tree;
  lzhuf_tree_start(&tree);
  BitWriter out;
  for (std::size_t at = lzhuf_window; at < text.size();) {
    std::size_t most = std::min<std::size_t>(lzhuf_longest, text.size() - at);
    std::size_t best = 0, best_from = 0;
    int tries = 32;
    for (int from = at + 3 <= text.size()
                        ? chains.latest[Chains::hash(&text[at])]
                        : -1;
         from >= 0 && at - static_cast<std::size_t>(from) <= lzhuf_window &&
         tries-- > 0;
         from = chains.before[static_cast<std::size_t>(from)]) {
      std::size_t length = 0;
      while (length < most &&
             text[static_cast<std::size_t>(from) + length] == text[at + length])
        ++length;
      if (length > best) {
        best = length;
        best_from = static_cast<std::size_t>(from);
      }
    }
    if (best < lzhuf_shortest) {
      put_symbol(&out, &tree, text[at]);
      chains.add(text, at++);
      continue;
    }
    put_symbol(&out, &tree, static_cast<unsigned>(256 + best - lzhuf_shortest));
    put_distance(&out, static_cast<unsigned>(at - best_from - 1));
    for (std::size_t end = at + best; at < end;)
      chains.add(text, at++);
  }
  return out.bytes;
}

std::vector<u8> lzhuf_pack_run(u8 byte, std::size_t count) {
  LzhufTree tree;
  lzhuf_tree_start(&tree);
  BitWriter out;
  if (count)
    put_symbol(&out, &tree, byte);
  for (std::size_t left = count ? count - 1 : 0; left;) {
    if (left < lzhuf_shortest) {
      put_symbol(&out, &tree, byte);
      --left;
      continue;
    }
    std::size_t length = std::min<std::size_t>(lzhuf_longest, left);
    put_symbol(&out, &tree,
               static_cast<unsigned>(256 + length - lzhuf_shortest));
    put_distance(&out, 0);
    left -= length;
  }
  return out.bytes;
}

u16 teledisk_crc(std::span<const u8> bytes) {
  // The message's bits, highest first, divided by x^16 + the polynomial.
  u16 remainder = 0;
  for (u8 byte : bytes)
    for (int bit = 7; bit >= 0; --bit) {
      bool top = ((remainder >> 15) ^ (byte >> bit)) & 1;
      remainder = static_cast<u16>(remainder << 1);
      if (top)
        remainder ^= 0xA097;
    }
  return remainder;
}

std::vector<u8> teledisk_packed(std::span<const u8> plain) {
  if (plain.size() < 12 || plain[0] != 'T' || plain[1] != 'D')
    return {};
  std::vector<u8> packed(plain.begin(), plain.begin() + 12);
  packed[0] = 't';
  packed[1] = 'd';
  // Versions before 2.0 packed another way; dsktrans writes 1.5.
  packed[4] = std::max<u8>(packed[4], 0x21);
  u16 check = teledisk_crc(std::span(packed).first(10));
  packed[10] = static_cast<u8>(check);
  packed[11] = static_cast<u8>(check >> 8);
  std::vector<u8> body = lzhuf_pack(plain.subspan(12));
  packed.insert(packed.end(), body.begin(), body.end());
  return packed;
}

} // namespace test
