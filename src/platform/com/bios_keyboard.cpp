// INT 16h and the BIOS bytes that tell which keyboard functions to use.
#include "platform/pc.h"

#include "platform/com/far_memory.h"

bool bios_key_waiting(bool enhanced) {
  // 01h or 11h: ZF clear when a key waits (AX shows it, left in the buffer).
  u16 ax = enhanced ? 0x1100 : 0x0100;
  bool waiting;
  asm volatile("int $0x16" : "+a"(ax), "=@ccnz"(waiting));
  return waiting;
}

u16 bios_read_key(bool enhanced) {
  // 00h or 10h: waits, then AH the scan code, AL the character.
  u16 ax = enhanced ? 0x1000 : 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "cc");
  return ax;
}

u8 bios_keyboard_flags3() {
  // 0040h:0096h: bit 4 set for an enhanced keyboard.
  return far_byte(bios_data_segment, 0x96);
}

u8 bios_model_byte() {
  // FFFFh:000Eh: the machine model in the BIOS ROM.
  return far_byte(0xFFFF, 0x0E);
}
