; Multiply and divide in both sizes, signed and unsigned.
        org 100h
        mov bp, 6000            ; passes
pass:   mov cx, 1000
        mov bx, 7
each:   mov ax, cx
        mul bx                  ; DX:AX = CX * 7
        div bx                  ; back to CX
        mov ax, cx
        imul bx
        idiv bx
        mov al, cl
        mov dl, 3
        mul dl
        div dl
        loop each
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h
