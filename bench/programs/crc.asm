; Bitwise CRC-16 (polynomial A001h) over 4 KB: shifts, tests and conditional XORs.
        org 100h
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
        hlt
data:
