/* A .COM image: one flat segment loaded at offset 100h of the program
 * segment prefix. Only code and initialised data are in the file; the rest
 * is laid out above it in this order:
 *   zeroed data       every object's zero-initialised data, cleared at start
 *   stack             not cleared
 *   string space      not cleared, and last, so that the memory block can be
 *                     cut down to end just past the texts in use */

OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_SIZE = 1024;

SECTIONS
{
  . = 0x100;

  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
  }

  .rodata : {
    *(.rodata .rodata.*)
  }

  .data : {
    *(.data .data.* .data.rel.ro .data.rel.ro.*)
    constructors_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    constructors_end = .;
  }

  .bss (NOLOAD) : ALIGN(4) {
    zero_start = .;
    *(EXCLUDE_FILE(*string_space.cpp.o *string_space.o) .bss
      EXCLUDE_FILE(*string_space.cpp.o *string_space.o) .bss.*
      EXCLUDE_FILE(*string_space.cpp.o *string_space.o) COMMON)
    zero_end = .;
  }

  .stack (NOLOAD) : ALIGN(16) {
    stack_bottom = .;
    . += STACK_SIZE;
    stack_top = .;
  }

  .string_space (NOLOAD) : {
    *(.bss .bss.* COMMON)
  }

  image_end = .;
  image_paragraphs = (image_end + 15) / 16;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.llvm_addrsig)
  }
}

/* Nothing runs before program_entry: a static constructor would never run. */
ASSERT(constructors_end == constructors_start,
       "static constructors are not supported in a .COM image")
ASSERT(image_end <= 0x10000, "the image does not fit in one segment")
