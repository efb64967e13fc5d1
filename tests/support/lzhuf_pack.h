// The packing side of TeleDisk's advanced compression, for making test
// images: the program itself only unpacks. It keeps the decoder's adaptive
// tree (src/platform/sim/drives/formats/lzhuf.h) and finds matches greedily
// through hash chains; libdsk's reading of its output is its check.
#pragma once

#include <span>
#include <vector>

#include "base/types.h"

namespace test {

// The LZHUF stream of bytes. Its last byte is padded with zero bits, which
// may unpack to a stray byte or two after bytes' end.
std::vector<u8> lzhuf_pack(std::span<const u8> bytes);

// The LZHUF stream of count copies of byte, made quickly however long:
// a literal, then matches of the longest length, one byte back.
std::vector<u8> lzhuf_pack_run(u8 byte, std::size_t count);

// A TeleDisk image with advanced compression made of a plain one ("TD"):
// the header says "td" and version 2.1 (or later, as it was), its check
// is made again, and all after it is packed. A file that is no plain TeleDisk
// image comes back empty.
std::vector<u8> teledisk_packed(std::span<const u8> plain);

// The check TeleDisk keeps of its headers and sectors: CRC-16 with the
// polynomial A097h, from 0, most significant bit first.
u16 teledisk_crc(std::span<const u8> bytes);

} // namespace test
