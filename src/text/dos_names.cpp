#include "text/dos_names.h"

namespace {

// Six characters a name, blanks behind the shorter ones. The DOS devices
// are the first twelve and the colon-form names the last nine, so that
// both lists are one range of the table each.
constexpr char devices[] = "CON   AUX   PRN   NUL   COM3  COM4  CLOCK$"
                           "COM1  COM2  LPT1  LPT2  LPT3  "
                           "KYBD  SCRN  CONS  PIPE  ";
constexpr u16 device_width = 6;
constexpr u16 dos_devices = 12, colon_form_first = 7, device_count = 16;

} // namespace

bool is_device_name(const u8 *name, u16 length, DeviceNames which) {
  if (length == 0 || length > device_width)
    return false;
  bool colon_form = which == DeviceNames::colon_form;
  u16 last = colon_form ? device_count : dos_devices;
  for (u16 d = colon_form ? colon_form_first : 0; d < last; ++d) {
    const char *device = devices + d * device_width;
    u16 i = 0;
    while (i < device_width && (i < length ? upper_case(name[i]) : u8{' '}) ==
                                   static_cast<u8>(device[i]))
      ++i;
    if (i == device_width)
      return true;
  }
  return false;
}
