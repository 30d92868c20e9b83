; Copies standard input to standard output in upper case, then writes "done" to standard error.
        org     100h
%include "dos_check.inc"

start:
.again:
        xor     bx, bx
        mov     dx, buffer
        mov     cx, 64
        dos     3fh
        expect_nc 1
        or      ax, ax
        jz      .end
        mov     cx, ax
        mov     si, buffer
.upper:
        cmp     byte [si], 'a'
        jb      .keep
        cmp     byte [si], 'z'
        ja      .keep
        sub     byte [si], 20h
.keep:
        inc     si
        loop    .upper
        mov     cx, ax
        mov     bx, 1
        mov     dx, buffer
        dos     40h
        jmp     .again
.end:
        mov     bx, 2
        mov     dx, done
        mov     cx, 4
        dos     40h
        exit_with 0

check_failed:
        dos     4ch

done    db      "done"
buffer  times 64 db 0
