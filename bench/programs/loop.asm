; Register arithmetic and a counted loop: the plainest instruction mix.
        org 100h
        mov si, 400             ; outer passes
outer:  mov cx, 50000
inner:  add ax, bx
        xor dx, ax
        inc bx
        dec cx
        jnz inner
        dec si
        jnz outer
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h
