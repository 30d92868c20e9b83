; Bitwise CRC-16 (polynomial A001h) over 4 KB: shifts, tests and conditional XORs.
        org 100h
        mov di, data            ; a fixed pattern as the data, the same under every emulator
        mov cx, 4096
        xor al, al
fill:   stosb
        add al, 37
        loop fill
        mov bp, 400             ; passes
pass:   mov si, data
        mov cx, 4096
        mov dx, 0FFFFh
nextbyte:
        lodsb
        xor dl, al
        mov bl, 8
nextbit:
        shr dx, 1
        jnc nopoly
        xor dx, 0A001h
nopoly: dec bl
        jnz nextbit
        loop nextbyte
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h
data:
