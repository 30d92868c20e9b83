; Computes 1+2+...+100 into AX and stops the machine with HLT.
        org 100h
        xor ax, ax
        mov cx, 100
sum:    add ax, cx
        loop sum
        cmp ax, 5050
        jne wrong
        hlt
wrong:  mov ax, 0xdead
        hlt
