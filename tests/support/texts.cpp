#include "support/texts.h"

namespace test {

Text text(const std::string &s) {
  Text t = open_text();
  append_bytes(&t, reinterpret_cast<const u8 *>(s.data()),
               static_cast<u16>(s.size()));
  return t;
}

std::string str(Text t) {
  return t.length == 0
             ? std::string()
             : std::string(reinterpret_cast<const char *>(t.bytes), t.length);
}

} // namespace test
