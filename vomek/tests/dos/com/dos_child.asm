; Child of DOS_PARENT.COM: leaves a file open and a memory block allocated, closes standard
; output, and ends with exit code 5.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        mov     dx, name
        xor     cx, cx
        dos     3ch
        mov     bx, 100h
        dos     48h
        mov     bx, 1
        dos     3eh
        exit_with 5

check_failed:
        dos     4ch

name    db      "LEAKED.TMP", 0
        times 64 dw 0
stack_top:
