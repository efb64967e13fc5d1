// The DOS names that more than one part of the program compares: the case
// DOS folds in them, and the names DOS keeps for its devices.
#pragma once

#include "platform/pc.h"

// a-z upper-cased, every other byte as it is, as DOS folds a name.
inline u8 upper_case(u8 c) {
  return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 32) : c;
}

enum class DeviceNames : u8 {
  // The devices DOS finds under their names, with any extension, in every
  // directory: CON, AUX, PRN, NUL, COM1 to COM4, LPT1 to LPT3, CLOCK$.
  dos,
  // The names that, with a colon behind them, name a device a disk list
  // cannot be read from: KYBD, SCRN, CONS, COM1, COM2, LPT1 to LPT3, PIPE.
  colon_form,
};

// Whether the length bytes at name, with a-z upper-cased, are one of which.
bool is_device_name(const u8 *name, u16 length, DeviceNames which);
