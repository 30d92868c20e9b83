; Reads standard input with the character functions: a line with 0Ah, shown between < and >
; with 02h, then single characters with 01h (which echoes them) while 0Bh reports one, then
; "!" with 09h. From a file every function returns at once and 0Bh ends the loop at its end.
        org     100h
        mov     dx, line
        mov     ah, 0ah
        int     21h
        mov     dl, "<"
        call    put
        mov     si, line + 2
        mov     cl, [line + 1]
.show:
        test    cl, cl
        jz      .shown
        lodsb
        mov     dl, al
        call    put
        dec     cl
        jmp     .show
.shown:
        mov     dl, ">"
        call    put
.more:
        mov     ah, 0bh
        int     21h
        test    al, al
        jz      .done
        mov     ah, 01h
        int     21h
        jmp     .more
.done:
        mov     dx, bang
        mov     ah, 09h
        int     21h
        mov     ax, 4c00h
        int     21h

put:                                    ; DL to standard output with 02h
        mov     ah, 02h
        int     21h
        ret

bang    db      "!", 13, 10, "$"
line    db      20, 0
        times 21 db 0
