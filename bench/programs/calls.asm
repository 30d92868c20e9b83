; The work of CALLS286.COM in 8086 instructions: arguments through a register, a frame built
; by hand, the registers saved one by one, a multiply and shifts by CL.
        cpu 8086
        org 100h
        mov bp, 2000            ; passes
pass:   mov si, 1000
each:   push si
        mov ax, 7
        push ax
        call scale
        add sp, 4
        dec si
        jnz each
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h

; scale(factor, value): ((value * 3 + factor) << 2) >> 1, with a local word
scale:  push bp
        mov bp, sp
        sub sp, 2
        push ax
        push cx
        push dx
        push bx
        push si
        push di
        mov ax, [bp+6]
        mov cx, 3
        mul cx
        add ax, [bp+4]
        mov cl, 2
        shl ax, cl
        shr ax, 1
        mov [bp-2], ax
        pop di
        pop si
        pop bx
        pop dx
        pop cx
        pop ax
        mov ax, [bp-2]
        mov sp, bp
        pop bp
        ret
