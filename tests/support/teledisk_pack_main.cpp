// teledisk-pack PLAIN PACKED: a TeleDisk image ("TD", as dsktrans writes
// it) made into one with advanced compression ("td"), for the tests'
// fixtures; dsktrans reads the second but does not write it.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/lzhuf_pack.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: teledisk-pack PLAIN.TD0 PACKED.TD0\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<u8> plain{std::istreambuf_iterator<char>(in), {}};
  std::vector<u8> packed = test::teledisk_packed(plain);
  if (packed.empty()) {
    std::fprintf(stderr, "teledisk-pack: %s is no plain TeleDisk image\n",
                 argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(packed.data()),
            static_cast<std::streamsize>(packed.size()));
  return out ? 0 : 1;
}
