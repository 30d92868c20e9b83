; The DOS memory functions as a program meets them (int 21h 48h, 49h, 4Ah, 58h and the MCB
; chain from the list of lists): a .COM owns all memory until it shrinks its block, freed
; blocks are absorbed by the block below and reused first fit, and errors come with CF and AX.
        cpu 8086
        org 100h
%include "ld_check.inc"

start:
        ; nothing is free while the .COM owns everything
        mov ah, 0x48
        mov bx, 0x10
        int 0x21
        mov dl, 1
        jnc failed_dl
        expect ax, 8, 2
        expect bx, 0, 3

        ; shrink to 64 KB
        push cs
        pop es
        mov ah, 0x4a
        mov bx, 0x1000
        int 0x21
        mov dl, 4
        jc failed_dl
        mov ax, cs
        dec ax
        mov es, ax
        expect byte [es:0], 'Z', 5
        expect word [es:3], 0x1000, 6

        ; FFFFh only reports the largest block
        mov ah, 0x48
        mov bx, 0xffff
        int 0x21
        mov dl, 7
        jnc failed_dl
        mov ax, 0xb800 - 0x1001
        mov cx, cs
        sub ax, cx
        expect bx, ax, 8

        ; two blocks on top
        mov ah, 0x48
        mov bx, 0x20
        int 0x21
        mov dl, 9
        jc failed_dl
        mov [block_a], ax
        mov cx, cs
        add cx, 0x1001
        expect ax, cx, 10
        mov ah, 0x48
        mov bx, 0x10
        int 0x21
        mov dl, 11
        jc failed_dl
        mov [block_b], ax
        mov ax, cs
        dec ax
        mov es, ax
        expect byte [es:0], 'M', 12

        ; freeing A: the program's block covers the gap up to B's MCB
        mov es, [block_a]
        mov ah, 0x49
        int 0x21
        mov dl, 13
        jc failed_dl
        mov ax, cs
        dec ax
        mov es, ax
        mov cx, [block_b]
        sub cx, ax
        sub cx, 2
        expect [es:3], cx, 14

        ; a small request goes right after the lower block again
        mov ah, 0x48
        mov bx, 8
        int 0x21
        expect ax, [block_a], 15

        ; A may grow up to B's MCB, not further
        mov es, ax
        mov ah, 0x4a
        mov bx, 0x20
        int 0x21
        mov dl, 16
        jc failed_dl
        mov ah, 0x4a
        mov bx, 0x21
        int 0x21
        mov dl, 17
        jnc failed_dl
        expect ax, 8, 18
        expect bx, 0x20, 19

        ; blocks that don't exist
        mov ax, 0x1234
        mov es, ax
        mov ah, 0x49
        int 0x21
        mov dl, 20
        jnc failed_dl
        expect ax, 7, 21
        mov ah, 0x4a
        mov bx, 1
        int 0x21
        mov dl, 22
        jnc failed_dl
        expect bx, 0, 23
        xor ax, ax
        mov es, ax
        mov ah, 0x49
        int 0x21
        mov dl, 24
        jc failed_dl

        ; allocation strategy: first fit
        mov ax, 0x5800
        mov bx, 0xffff
        int 0x21
        mov dl, 25
        jc failed_dl
        expect bl, 0, 26

        ; the chain from the list of lists ends with the 'Z' of block B
        mov ah, 0x52
        int 0x21
        mov ax, [es:bx-2]
        mov cx, 10
walk:   mov es, ax
        cmp byte [es:0], 'Z'
        je walked
        expect byte [es:0], 'M', 27
        add ax, [es:3]
        inc ax
        loop walk
        mov al, 28
        jmp check_failed
walked: inc ax
        expect ax, [block_b], 29
        hlt

failed_dl:
        mov al, dl
        jmp check_failed

        check_failed_handler

block_a: dw 0
block_b: dw 0
