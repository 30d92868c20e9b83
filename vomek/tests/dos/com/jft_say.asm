; Prints "said" and CR LF with function 09h, so where it lands shows what handle 1 stands for.
        org     100h
        mov     dx, text
        mov     ah, 09h
        int     21h
        mov     ax, 4c00h
        int     21h
text    db      "said", 13, 10, "$"
