; Calls as a compiler for the 80286 makes them: arguments pushed as immediates, a frame with
; ENTER and LEAVE, registers saved with PUSHA and POPA, IMUL by a constant and shifts by an
; immediate count. CALLS.COM does the same work in 8086 instructions.
        cpu 286
        org 100h
        mov bp, 2000            ; passes
pass:   mov si, 1000
each:   push si
        push 7
        call scale
        add sp, 4
        dec si
        jnz each
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h

; scale(factor, value): ((value * 3 + factor) << 2) >> 1, with a local word
scale:  enter 2, 0
        pusha
        mov ax, [bp+6]
        imul ax, ax, 3
        add ax, [bp+4]
        shl ax, 2
        shr ax, 1
        mov [bp-2], ax
        popa
        mov ax, [bp-2]
        leave
        ret
