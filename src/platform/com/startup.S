# The start of QUILDO.COM: DOS enters at 100h with CS = DS = ES = SS = the
# program segment prefix and SP near the top of the segment.
#
# Everything up to the processor test must run on an 8086, so that an old
# machine gets a message instead of a hang.

        .code16
        .section .startup, "ax", @progbits
        .globl _start
_start:
        # An 8086 cannot clear FLAGS bits 12-15; a 286 in real mode cannot
        # set them.
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0fff, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      old_processor
        mov     %cx, %ax
        or      $0xf000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        test    $0xf000, %ax
        jz      old_processor

        # PSP:0002h is the first segment past the memory block DOS gave us;
        # the string space at the top of the image must fit below it.
        mov     2, %ax
        mov     %ds, %bx
        sub     %bx, %ax
        cmp     $image_paragraphs, %ax
        jb      short_of_memory

        # The compiled code addresses through ESP, so its high half must be 0.
        movl    $stack_top, %esp
        cld
        mov     $zero_start, %di
        mov     $zero_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        calll   _Z13program_entryv      # program_entry()
1:      hlt
        jmp     1b

old_processor:
        mov     $old_processor_message, %dx
        mov     $0x09, %ah
        int     $0x21
        int     $0x20

short_of_memory:
        mov     $short_of_memory_message, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21

old_processor_message:
        .ascii  "QUILDO needs an 80386 or later processor.\r\n$"
short_of_memory_message:
        .ascii  "Not enough memory to run QUILDO.\r\n$"
