/* A small-model DOS .EXE: the 32-byte MZ header, the code (its own segment, CS), then the data
 * segment (DS = ES = SS): constants, data, bss, the heap's arena and at its top the stack, 64 KiB
 * in all. Both segments are linked at address 0; the header tells DOS where each one loads. The
 * header has no relocations: CS is the load segment and SS lies a fixed number of paragraphs
 * above it. `objcopy -O binary` of the linked file is the .EXE. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

__stack_top = 0xFFFE;

SECTIONS
{
  .header 0 : AT(0) {
    SHORT(0x5A4D)                                      /* "MZ" */
    SHORT(__file_size % 512)                           /* bytes in the last page */
    SHORT((__file_size + 511) / 512)                   /* pages of 512 bytes */
    SHORT(0)                                           /* relocations */
    SHORT(2)                                           /* header paragraphs */
    SHORT(__extra_paragraphs)                          /* least memory past the load */
    SHORT(__extra_paragraphs)                          /* most memory past the load */
    SHORT(__code_paragraphs)                           /* SS */
    SHORT(__stack_top)                                 /* SP */
    SHORT(0)                                           /* checksum */
    SHORT(0)                                           /* IP */
    SHORT(0)                                           /* CS */
    SHORT(0x1C)                                        /* the relocation table's offset */
    SHORT(0)                                           /* overlay */
    LONG(0)
  }

  .text 0 : AT(0x20) {
    *(.text.start)
    *(.text .text.*)
  }
  __code_paragraphs = (SIZEOF(.text) + 15) / 16;

  .data 0 : AT(0x20 + __code_paragraphs * 16) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  }
  __file_size = 0x20 + __code_paragraphs * 16 + SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __heap_start = __bss_end;
  __extra_paragraphs = (0x10000 - ALIGN(SIZEOF(.data), 16)) / 16;

  /* Both programs keep a 32 KiB image in memory (ztprog on its stack, ztimage on the heap). */
  ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit its 64 KiB segment")
  ASSERT(__bss_end <= 0x4000, "constants, data and bss leave less than 48 KiB for heap and stack")

  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*) *(.got*) *(.fini_array*)
  }
}
