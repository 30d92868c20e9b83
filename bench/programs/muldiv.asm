; Multiply and divide in both sizes, signed and unsigned, and shifts and rotates by CL of
; registers in both sizes, counts 0 to 15.
        org 100h
        mov bp, 6000            ; passes
pass:   mov si, 1000
        mov bx, 7
each:   mov ax, si
        mul bx                  ; DX:AX = SI * 7
        div bx                  ; back to SI
        mov ax, si
        imul bx
        idiv bx
        mov ax, si
        mov dl, 3
        mul dl
        div dl
        mov cx, si
        and cl, 15
        mov dx, si
        shl dx, cl
        sar dx, cl
        rol ax, cl
        rcr ax, cl
        shr dx, cl
        ror dl, cl
        sal al, cl
        rcl dh, cl
        dec si
        jnz each
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h
