; Asks for a minimum of FFFFh paragraphs beyond its image: more than any DOS block holds, even
; though the sum with the image's size wraps to a small number in 16 bits.
%include "ld_tiny_exe.inc"
        tiny_exe 0xffff, 0xffff, 0, 0x100
