; Starts the MZ program LD_RELOC.EXE (named without its extension) and ends with its exit
; code (100 + the error code when exec fails).
        org     100h
%include "dos_check.inc"

start:
        mov     sp, stack_top
        mov     bx, (stack_top - $$ + 256 + 15) / 16
        dos     4ah
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     bx, param
        mov     dx, child
        mov     ax, 4b00h
        int     21h
        jnc     .ran
        add     al, 100
        dos     4ch
.ran:
        dos     4dh
        dos     4ch

child   db      "ld_reloc", 0
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
        times 128 dw 0
stack_top:
