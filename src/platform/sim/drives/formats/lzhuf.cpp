#include "platform/sim/drives/formats/lzhuf.h"

#include <algorithm>

namespace sim::formats {

namespace {

constexpr unsigned window_mask = lzhuf_window - 1;
constexpr u16 most_weight = 0x8000;

// How many of the 64 distance prefixes have each length, shortest first:
// the code gives the near distances, which matches use most, the shortest
// prefixes. The prefixes are those of a canonical code of these lengths.
constexpr unsigned shortest_prefix = 3;
constexpr unsigned prefixes_of_length[] = {1, 3, 8, 12, 24, 16}; // 3..8 bits

// Halves every weight (rounding up) and builds the inner nodes anew, so
// that the weights stay within 16 bits and old counts fade.
void rebuild(LzhufTree *tree) {
  unsigned leaves = 0;
  for (unsigned place = 0; place < lzhuf_nodes; ++place)
    if (tree->child[place] >= lzhuf_nodes) {
      tree->weight[leaves] = static_cast<u16>((tree->weight[place] + 1) / 2);
      tree->child[leaves] = tree->child[place];
      ++leaves;
    }
  // Each new inner node joins the next two nodes in order and goes in
  // after every node no heavier than itself.
  for (unsigned pair = 0, node = lzhuf_symbols; node < lzhuf_nodes;
       pair += 2, ++node) {
    u16 weight = static_cast<u16>(tree->weight[pair] + tree->weight[pair + 1]);
    unsigned place = node;
    while (tree->weight[place - 1] > weight)
      --place;
    std::copy_backward(tree->weight + place, tree->weight + node,
                       tree->weight + node + 1);
    std::copy_backward(tree->child + place, tree->child + node,
                       tree->child + node + 1);
    tree->weight[place] = weight;
    tree->child[place] = static_cast<u16>(pair);
  }
  for (unsigned place = 0; place < lzhuf_nodes; ++place) {
    unsigned child = tree->child[place];
    tree->parent[child] = static_cast<u16>(place);
    if (child < lzhuf_nodes)
      tree->parent[child + 1] = static_cast<u16>(place);
  }
}

// Node contents at places a and b change places; their subtrees go with
// them.
void exchange(LzhufTree *tree, unsigned a, unsigned b) {
  std::swap(tree->weight[a], tree->weight[b]);
  std::swap(tree->child[a], tree->child[b]);
  for (unsigned place : {a, b}) {
    unsigned child = tree->child[place];
    tree->parent[child] = static_cast<u16>(place);
    if (child < lzhuf_nodes)
      tree->parent[child + 1] = static_cast<u16>(place);
  }
}

// The next bit of the input, or -1 at its end.
int next_bit(LzhufDecoder *d) {
  if (d->bits_left == 0) {
    if (d->next_byte == d->input.size())
      return -1;
    ++d->next_byte;
    d->bits_left = 8;
  }
  --d->bits_left;
  return (d->input[d->next_byte - 1] >> d->bits_left) & 1;
}

// The next symbol of the tree, counted; -1 at the input's end.
int next_symbol(LzhufDecoder *d) {
  unsigned place = d->tree.child[lzhuf_root];
  while (place < lzhuf_nodes) {
    int bit = next_bit(d);
    if (bit < 0)
      return -1;
    place = d->tree.child[place + static_cast<unsigned>(bit)];
  }
  unsigned symbol = place - lzhuf_nodes;
  lzhuf_tree_count(&d->tree, symbol);
  return static_cast<int>(symbol);
}

// A match's distance less one (0..4095); -1 at the input's end.
int next_distance(LzhufDecoder *d) {
  // No prefix is shorter than 3 bits; the code is complete, so one of the
  // lengths up to 8 matches.
  unsigned code = 0, first = 0, upper = 0;
  for (unsigned i = 0; i < shortest_prefix - 1; ++i) {
    int bit = next_bit(d);
    if (bit < 0)
      return -1;
    code = code << 1 | static_cast<unsigned>(bit);
  }
  for (unsigned count : prefixes_of_length) {
    int bit = next_bit(d);
    if (bit < 0)
      return -1;
    code = code << 1 | static_cast<unsigned>(bit);
    first <<= 1;
    if (code - first < count) {
      upper += code - first;
      break;
    }
    upper += count;
    first += count;
  }
  unsigned lower = 0;
  for (int i = 0; i < 6; ++i) {
    int bit = next_bit(d);
    if (bit < 0)
      return -1;
    lower = lower << 1 | static_cast<unsigned>(bit);
  }
  return static_cast<int>(upper << 6 | lower);
}

void put(LzhufDecoder *d, u8 byte, u8 *out) {
  *out = byte;
  d->window[d->at] = byte;
  d->at = (d->at + 1) & window_mask;
}

} // namespace

void lzhuf_tree_start(LzhufTree *tree) {
  for (unsigned symbol = 0; symbol < lzhuf_symbols; ++symbol) {
    tree->weight[symbol] = 1;
    tree->child[symbol] = static_cast<u16>(lzhuf_nodes + symbol);
    tree->parent[lzhuf_nodes + symbol] = static_cast<u16>(symbol);
  }
  for (unsigned pair = 0, node = lzhuf_symbols; node < lzhuf_nodes;
       pair += 2, ++node) {
    tree->weight[node] =
        static_cast<u16>(tree->weight[pair] + tree->weight[pair + 1]);
    tree->child[node] = static_cast<u16>(pair);
    tree->parent[pair] = tree->parent[pair + 1] = static_cast<u16>(node);
  }
  tree->weight[lzhuf_nodes] = 0xFFFF;
  tree->parent[lzhuf_root] = 0;
}

void lzhuf_tree_count(LzhufTree *tree, unsigned symbol) {
  if (tree->weight[lzhuf_root] == most_weight)
    rebuild(tree);
  // From the leaf up: a node that grows heavier than the nodes after it
  // changes places with the last of those lighter than it (a scan: the
  // run of equal weights is short but at the start, and halving costs
  // more).
  unsigned place = tree->parent[lzhuf_nodes + symbol];
  do {
    u16 weight = ++tree->weight[place];
    if (weight > tree->weight[place + 1]) {
      unsigned last = place + 1;
      while (weight > tree->weight[last + 1])
        ++last;
      exchange(tree, place, last);
      place = last;
    }
    place = tree->parent[place];
  } while (place != 0);
}

unsigned lzhuf_distance_code_length(unsigned upper) {
  unsigned length = shortest_prefix;
  for (unsigned count : prefixes_of_length) {
    if (upper < count)
      break;
    upper -= count;
    ++length;
  }
  return length;
}

unsigned lzhuf_distance_code(unsigned upper) {
  unsigned code = 0;
  for (unsigned count : prefixes_of_length) {
    if (upper < count)
      return code + upper;
    upper -= count;
    code = (code + count) << 1;
  }
  return code;
}

void lzhuf_start(LzhufDecoder *decoder, std::span<const u8> input) {
  decoder->input = input;
  decoder->next_byte = 0;
  decoder->bits_left = 0;
  lzhuf_tree_start(&decoder->tree);
  std::fill(std::begin(decoder->window), std::end(decoder->window), u8{' '});
  decoder->at = lzhuf_window - lzhuf_longest;
  decoder->copy_from = decoder->copy_left = 0;
}

std::size_t lzhuf_read(LzhufDecoder *d, u8 *out, std::size_t n) {
  std::size_t given = 0;
  while (given < n) {
    if (d->copy_left) {
      put(d, d->window[d->copy_from], out + given++);
      d->copy_from = (d->copy_from + 1) & window_mask;
      --d->copy_left;
      continue;
    }
    int symbol = next_symbol(d);
    if (symbol < 0)
      break;
    if (symbol < 256) {
      put(d, static_cast<u8>(symbol), out + given++);
      continue;
    }
    int distance = next_distance(d);
    if (distance < 0)
      break;
    d->copy_from = (d->at - static_cast<unsigned>(distance) - 1) & window_mask;
    d->copy_left = static_cast<unsigned>(symbol) - 256 + lzhuf_shortest;
  }
  return given;
}

} // namespace sim::formats
