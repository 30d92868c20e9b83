; Block moves, fills and compares with repeat prefixes, and a LODSB/STOSB copy loop.
        org 100h
        mov ax, cs
        add ax, 1000h
        mov es, ax              ; a second 64 KB segment as destination
        cld
        mov bp, 10000           ; passes
pass:   xor si, si
        xor di, di
        mov cx, 8000h
        rep movsw               ; 64 KB
        xor di, di
        mov cx, 0FFFFh
        mov al, 0AAh
        rep stosb
        xor si, si
        xor di, di
        mov cx, 1000h
        push ds
        push es
        pop ds
        repe cmpsb
        pop ds
        mov si, 100h
        xor di, di
        mov cx, 256
copy:   lodsb
        stosb
        loop copy
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h
