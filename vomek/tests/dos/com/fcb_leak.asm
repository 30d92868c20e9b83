; Child of FCB_MIXED.COM: creates LEAKED.DAT through an FCB, writes one record of "L" and
; ends without closing it.
        org     100h
%include "dos_check.inc"

start:
        mov     di, record
        mov     al, 'L'
        mov     cx, 128
        rep     stosb
        mov     dx, record
        dos     1ah
        mov     dx, leaked
        dos     16h
        or      al, al
        jnz     .fail
        dos     15h
        or      al, al
        jnz     .fail
        exit_with 0
.fail:
        exit_with 1

leaked  db      0, "LEAKED  DAT"
        times 25 db 0
record  times 128 db 0
