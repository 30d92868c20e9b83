; Sieve of Eratosthenes over 8190 flags, the classic byte-array benchmark.
        org 100h
size    equ 8190
        mov bp, 400             ; passes
pass:   mov di, flags
        mov cx, size
        mov al, 1
        cld
        rep stosb
        xor dx, dx              ; primes found
        xor si, si
next:   cmp byte [flags + si], 0
        je skip
        mov ax, si
        add ax, ax
        add ax, 3               ; prime = 2 * i + 3
        mov bx, si
        add bx, ax
strike: cmp bx, size
        jae counted
        mov byte [flags + bx], 0
        add bx, ax
        jmp strike
counted:
        inc dx
skip:   inc si
        cmp si, size
        jb next
        dec bp
        jnz pass
        mov ax, 4C00h           ; end through DOS, so the program runs anywhere
        int 21h
flags:
