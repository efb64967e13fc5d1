#include "platform/sim/rules/dos_rules.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/rules/code_page.h"

namespace sim {

namespace {

constexpr FlavourRules flavour_table[] = {
    // drops_blanks, nul_reads_zeros, stores_device_bits,
    // dosbox_file_name_parser, copy_knows_verify, unknown_access_error,
    // exec_says_file_not_found, standard_aux_is_console
    /* dosbox */ {true, true, false, true, false, 5, true, true},
    /* ms_dos */ {false, false, true, false, true, 12, false, false},
};

// Device information words as each reports them.
constexpr u16 console_info = 0x80D3, nul_info = 0x8084, aux_info = 0x80C0,
              printer_info = 0xA0C0, dosbox_printer_info = 0x80A0;

// DOSBox, as the harness sets it up (no serial ports), has no AUX, CLOCK$,
// COM or second and third printer: those names are left to the disk.
constexpr Device dosbox_devices[] = {
    {"NUL", nul_info, Device::nul},
    {"CON", console_info, Device::console},
    {"PRN", dosbox_printer_info, Device::other},
    {"LPT1", dosbox_printer_info, Device::other},
};

constexpr Device ms_dos_devices[] = {
    {"NUL", nul_info, Device::nul},
    {"CON", console_info, Device::console},
    {"AUX", aux_info, Device::other},
    {"PRN", printer_info, Device::other},
    {"CLOCK$", 0x8088, Device::other},
    {"COM1", aux_info, Device::other},
    {"COM2", aux_info, Device::other},
    {"COM3", aux_info, Device::other},
    {"COM4", aux_info, Device::other},
    {"LPT1", printer_info, Device::other},
    {"LPT2", printer_info, Device::other},
    {"LPT3", printer_info, Device::other},
};

} // namespace

// The characters of a valid 8.3 name besides letters and digits; every
// byte from 80h up is one, whatever the code page makes of it.
bool name_character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
         std::strchr("$#@()!%{}`~_-&'^", c) != nullptr;
}

namespace {

// The 11 bytes of an FCB name: blanks fill, "*" turns the rest of its
// field into "?".
std::string fcb_form(const std::string &name) {
  std::string form(11, ' ');
  std::size_t dot = name.rfind('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [&form](const std::string &part, std::size_t at,
                      std::size_t size) {
    for (std::size_t i = 0; i < part.size() && i < size; ++i) {
      if (part[i] == '*') {
        std::fill(form.begin() + static_cast<long>(at + i),
                  form.begin() + static_cast<long>(at + size), '?');
        return;
      }
      form[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return form;
}

} // namespace

const FlavourRules &rules_of(Flavour flavour) {
  return flavour_table[static_cast<int>(flavour)];
}

char upper_from_code_page(char c) {
  return static_cast<char>(code_page_upper(static_cast<unsigned char>(c)));
}

std::string upper(std::string s) {
  for (char &c : s)
    c = upper(c);
  return s;
}

namespace {

// The bytes of path_byte, one flag a byte, looked up as each byte of every
// path is.
struct ByteTable {
  bool in[256];
};
constexpr ByteTable path_bytes = [] {
  ByteTable t{};
  for (int c = 0; c < 256; ++c)
    t.in[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              (c >= '0' && c <= '9') || c >= 0x80;
  for (const char *m = " $#@()!%{}`~_-.*?&'+^"; *m; ++m)
    t.in[static_cast<unsigned char>(*m)] = true;
  return t;
}();

} // namespace

bool path_byte(unsigned char c) { return path_bytes.in[c]; }

std::string dos_name_of_host(const std::string &host_name) {
  std::string name;
  if (!dos_bytes_of_host(host_name, &name))
    return "";
  name = upper(std::move(name));
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 ||
      (dot != std::string::npos && ext.empty()))
    return "";
  for (char c : base + ext)
    if (!name_character(static_cast<unsigned char>(c)))
      return "";
  return name;
}

// The stand-ins are characters of the code page, and so is the rest: the
// stand-in name is a host name again.
bool lacks_code_page(const std::string &host_name) {
  std::string stand_in, host;
  return !dos_bytes_of_host(host_name, &stand_in, '_') &&
         host_name_of_dos(stand_in, &host) && !dos_name_of_host(host).empty();
}

// Every name a search or an open looks at passes here: compared in place,
// without a copy.
const Device *device_named(const std::string &name, Flavour flavour) {
  std::size_t n = std::min(name.find('.'), name.size());
  while (n > 0 && name[n - 1] == ' ')
    --n;
  auto is = [&name, n](const char *device) {
    std::size_t i = 0;
    while (i < n && device[i] != 0 && upper(name[i]) == device[i])
      ++i;
    return i == n && device[i] == 0;
  };
  auto named = [&is](const auto &devices) -> const Device * {
    for (const Device &d : devices)
      if (is(d.name))
        return &d;
    return nullptr;
  };
  return flavour == Flavour::dosbox ? named(dosbox_devices)
                                    : named(ms_dos_devices);
}

bool matches_pattern(const std::string &name, const std::string &pattern) {
  std::string n = fcb_form(name), p = fcb_form(pattern);
  for (std::size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i])
      return false;
  return true;
}

bool has_wildcard(const std::string &name) {
  for (char c : name)
    if (c == '*' || c == '?')
      return true;
  return false;
}

} // namespace sim
