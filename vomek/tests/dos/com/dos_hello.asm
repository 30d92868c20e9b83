; Writes "hello" and CR LF to standard output through handle 1.
        org     100h
        mov     bx, 1
        mov     dx, text
        mov     cx, 7
        mov     ah, 40h
        int     21h
        mov     ax, 4c00h
        int     21h
text    db      "hello", 13, 10
