; Recursive Fibonacci: calls, returns, pushes and pops, the stack traffic of compiled code.
        org 100h
        mov bp, 30              ; passes
pass:   mov ax, 24
        call fib
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h

; AX = fib(AX); the other registers are kept.
fib:    cmp ax, 2
        jb .done
        push bx
        push ax
        dec ax
        call fib
        mov bx, ax
        pop ax
        sub ax, 2
        call fib
        add ax, bx
        pop bx
.done:  ret
