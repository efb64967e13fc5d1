// LZSS with adaptive Huffman coding (LZHUF), as TeleDisk's advanced
// compression packs everything after its image header: a 4 KB window
// preset to blanks, matches of 3 to 60 bytes, literals and match lengths in
// one adaptive Huffman tree of 314 symbols, the upper 6 bits of a match's
// distance in a fixed prefix code and the lower 6 bits as they are, every
// code most significant bit first. The stream has no length and no end
// mark: it ends where its bytes do.
#pragma once

#include <cstddef>
#include <span>

#include "base/types.h"

namespace sim::formats {

inline constexpr unsigned lzhuf_window = 4096;
inline constexpr unsigned lzhuf_longest = 60;
inline constexpr unsigned lzhuf_shortest = 3;
// 256 literals, then one symbol for each match length.
inline constexpr unsigned lzhuf_symbols =
    256 + lzhuf_longest - lzhuf_shortest + 1;
inline constexpr unsigned lzhuf_nodes = 2 * lzhuf_symbols - 1;
inline constexpr unsigned lzhuf_root = lzhuf_nodes - 1;

// The adaptive tree that encoder and decoder keep alike. Its nodes sit in
// order of weight, siblings side by side (the left one at an even place);
// child[n] is the place of node n's left child, or lzhuf_nodes + symbol
// for a leaf; parent[] is indexed by place, and by lzhuf_nodes + symbol for
// the place of a symbol's leaf.
struct LzhufTree {
  u16 weight[lzhuf_nodes + 1]; // the extra one stops the search for a place
  u16 child[lzhuf_nodes];
  u16 parent[lzhuf_nodes + lzhuf_symbols];
};

// Every symbol of weight 1, paired off in order of symbol.
void lzhuf_tree_start(LzhufTree *tree);
// Counts one more of symbol, moving nodes to keep the order of weight.
void lzhuf_tree_count(LzhufTree *tree, unsigned symbol);

// The prefix code of the upper 6 bits of a match's distance (0..63): its
// length in bits (3 to 8) and its bits, right-aligned.
unsigned lzhuf_distance_code_length(unsigned upper);
unsigned lzhuf_distance_code(unsigned upper);

// A decoder that gives the bytes of a stream as they are asked for.
struct LzhufDecoder {
  std::span<const u8> input;
  std::size_t next_byte = 0;
  unsigned bits_left = 0; // of input[next_byte - 1]
  LzhufTree tree;
  u8 window[lzhuf_window];
  unsigned at = 0; // where the next byte goes in window
  // A match not yet given whole: where it goes on from, how much is left.
  unsigned copy_from = 0, copy_left = 0;
};

void lzhuf_start(LzhufDecoder *decoder, std::span<const u8> input);
// Up to n bytes into out: n, or fewer where the input ends (a code cut by
// the end gives nothing).
std::size_t lzhuf_read(LzhufDecoder *decoder, u8 *out, std::size_t n);

} // namespace sim::formats
