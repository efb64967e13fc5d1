// INT 21h: the version, the current drive and directory, and file handles.
// A set carry flag means refusal, with the DOS error code in AX.
#include "platform/pc.h"

DosVersion dos_version() {
  // 30h: AL major, AH minor (AL 0 under DOS 1.x); BX and CX are destroyed.
  u16 ax = 0x3000;
  asm volatile("int $0x21" : "+a"(ax) : : "ebx", "ecx", "cc");
  u8 major = static_cast<u8>(ax);
  return DosVersion{major == 0 ? u8{1} : major, static_cast<u8>(ax >> 8)};
}

DosDateAndTime dos_date_and_time() {
  // 2Ah: CX year, DH month, DL day, AL the day of the week.
  u16 ax = 0x2A00, cx, dx;
  asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
  DosDateAndTime t{cx, static_cast<u8>(dx >> 8), static_cast<u8>(dx), 0, 0, 0};
  // 2Ch: CH hour, CL minute, DH second, DL hundredths.
  ax = 0x2C00;
  asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "cc");
  t.hour = static_cast<u8>(cx >> 8);
  t.minute = static_cast<u8>(cx);
  t.second = static_cast<u8>(dx >> 8);
  return t;
}

u8 dos_current_drive() {
  // 19h: AL the current drive, 0 = A.
  u16 ax = 0x1900;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return static_cast<u8>(ax);
}

u16 dos_current_directory(u8 drive, char *dir) {
  // 47h: DL drive (1 = A), DS:SI a 64-byte buffer; CF and AX on refusal.
  u16 ax = 0x4700;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "d"(u16{drive}), "S"(dir)
               : "memory");
  return failed ? ax : 0;
}

u16 dos_open(const char *path, u8 mode, u16 *handle) {
  // 3Dh: AL open mode, DS:DX the path; AX the handle, or CF and the error.
  u16 ax = static_cast<u16>(0x3D00 | mode);
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(path) : "memory");
  if (failed)
    return ax;
  *handle = ax;
  return 0;
}

u16 dos_read(u16 handle, void *p, u16 n, u16 *count) {
  // 3Fh: BX handle, CX count, DS:DX buffer; AX the bytes read, or CF.
  u16 ax = 0x3F00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(n), "d"(p)
               : "memory");
  if (failed)
    return ax;
  *count = ax;
  return 0;
}

u16 dos_write(u16 handle, const void *p, u16 n, u16 *count) {
  // 40h: BX handle, CX count, DS:DX buffer; AX the bytes written, or CF.
  u16 ax = 0x4000;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(n), "d"(p)
               : "memory");
  if (failed)
    return ax;
  *count = ax;
  return 0;
}

u16 dos_close(u16 handle) {
  // 3Eh: BX handle; CF and AX on refusal.
  u16 ax = 0x3E00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle)
               : "memory");
  return failed ? ax : 0;
}

u16 dos_get_device_info(u16 handle, u16 *info) {
  // 4400h: BX handle; DX the device information word, or CF and AX.
  u16 ax = 0x4400;
  u16 dx;
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(failed) : "b"(handle));
  if (failed)
    return ax;
  *info = dx;
  return 0;
}

u16 dos_set_device_info(u16 handle, u16 info) {
  // 4401h: BX handle, DX the new word (DH must be 0); CF and AX on refusal.
  u16 ax = 0x4401;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "d"(static_cast<u16>(info & 0x00FF)));
  return failed ? ax : 0;
}
