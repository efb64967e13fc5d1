// The simulated DOS in another code page for a scope: 437 again after it,
// as every other test expects.
#pragma once

#include <stdexcept>

#include "platform/sim/rules/code_page.h"

namespace test {

class InCodePage {
public:
  explicit InCodePage(u16 number) { use(number); }
  ~InCodePage() { use(437); }
  InCodePage(const InCodePage &) = delete;
  InCodePage &operator=(const InCodePage &) = delete;

private:
  static void use(u16 number) {
    sim::CodePage page;
    std::string why = sim::load_code_page(number, &page);
    if (!why.empty())
      throw std::runtime_error(why);
    sim::use_code_page(page);
  }
};

} // namespace test
