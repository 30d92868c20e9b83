; Runs itself nested as deep as the digit in its command tail says, and ends with the exit code
; of its child plus one (0 at the deepest level). Each level checks that exec returns with
; its registers and stack intact.
        org     100h
%include "dos_check.inc"

start:
        mov     sp, stack_top           ; give back all memory beyond the program and its stack
        mov     bx, (stack_top - $$ + 256 + 15) / 16
        dos     4ah
        expect_nc 101
        mov     al, [82h]
        cmp     al, '0'
        je      .deepest
        dec     al
        mov     [tail + 2], al
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     bp, 1234h
        mov     si, sp
        mov     bx, param
        mov     dx, self
        mov     ax, 4b00h
        int     21h
        expect_nc 102
        cmp     bp, 1234h
        je      .bp
        exit_with 103
.bp:
        cmp     si, sp
        je      .sp
        exit_with 104
.sp:
        dos     4dh
        inc     al
        dos     4ch
.deepest:
        exit_with 0

check_failed:
        dos     4ch

self    db      "DOS_NEST.COM", 0
tail    db      2, " 0", 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
        times 128 dw 0
stack_top:
