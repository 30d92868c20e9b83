; Lists what find first/next return for the pattern in the command tail, one name per line
; on standard output; the exit code is the number of names, or 200 + the error code when find
; first fails. The attributes are 10h, or hh for a tail "/hh pattern" (hexadecimal).
        org     100h
%include "dos_check.inc"

start:
        mov     bl, [80h]               ; turn the command tail into an ASCIIZ pattern
        xor     bh, bh
        mov     byte [81h + bx], 0
        mov     dx, 82h                 ; after the blank that separates it
        mov     cx, 10h
        cmp     byte [82h], '/'
        jne     .search
        mov     al, [83h]
        call    hex_digit
        mov     cl, 4
        shl     al, cl
        mov     ch, al
        mov     al, [84h]
        call    hex_digit
        or      al, ch
        mov     cl, al
        xor     ch, ch
        mov     dx, 86h
.search:
        dos     4eh
        jnc     .found
        add     al, 200
        dos     4ch
.found:
        xor     bp, bp                  ; count
.next:
        inc     bp
        mov     di, 80h + 30            ; the name in the default DTA at PSP:0080
        mov     dx, di
        xor     cx, cx
.len:
        cmp     byte [di], 0
        je      .write
        inc     di
        inc     cx
        jmp     .len
.write:
        mov     bx, 1
        dos     40h
        mov     dx, crlf
        mov     cx, 2
        dos     40h
        dos     4fh
        jnc     .next
        expect_ax 18, 250
        mov     ax, bp
        dos     4ch

hex_digit:                              ; AL: a hexadecimal digit in, its value out
        cmp     al, 'A'
        jb      .decimal
        or      al, 20h
        sub     al, 'a' - 10
        ret
.decimal:
        sub     al, '0'
        ret

check_failed:
        dos     4ch

crlf    db      13, 10
