; The usual delay loop of DOS programs: poll the BIOS tick count at 0040:006Ch, with neither
; an interrupt nor HLT, until it has moved on 3 times. Exits 3; 9 when the count went back.
        org     100h
        mov     ax, 40h
        mov     es, ax
        mov     cx, 3
        mov     bx, [es:6ch]
.poll:  mov     ax, [es:6ch]
        cmp     ax, bx
        je      .poll
        jb      .back
        mov     bx, ax
        loop    .poll
        mov     ax, 4c03h
        int     21h
.back:  mov     ax, 4c09h
        int     21h
