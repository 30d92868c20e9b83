; Run as "LD_PSP hello.txt x" with the root at its own folder: checks the start registers, the
; PSP, the command tail and FCBs, and the environment block the loader built.
        cpu 8086
        org 100h
%include "ld_check.inc"

start:
        mov bp, sp
        mov ax, cs
        mov bx, ds
        expect ax, bx, 1
        mov bx, es
        expect ax, bx, 2
        mov bx, ss
        expect ax, bx, 3
        expect bp, 0xfffe, 4
        expect word [bp], 0, 5                  ; a final RET reaches INT 20h at PSP:0000
        expect word [0], 0x20cd, 6
        expect word [2], 0xb800, 7              ; all free memory is the program's
        expect word [6], 0xfeff, 8
        expect word [0x32], 20, 9
        expect word [0x34], 0x18, 10
        mov ax, [0x36]
        mov bx, cs
        expect ax, bx, 11
        expect byte [0x18], 0, 12
        expect byte [0x1c], 4, 13
        expect byte [0x1d], 0xff, 14

        ; command tail " hello.txt x" and its carriage return
        expect byte [0x80], 12, 20
        mov si, 0x81
        mov di, tail
        mov cx, 13
        repe cmpsb
        expect cx, 0, 21

        ; first FCB from the first argument, second one blank
        expect byte [0x5c], 0, 30
        mov si, 0x5d
        mov di, fcb1
        mov cx, 11
        repe cmpsb
        expect cx, 0, 31
        mov si, 0x6d
        mov di, blank
        mov cx, 11
        repe cmpsb
        expect cx, 0, 32

        ; environment: strings, an empty one, the word 1, the program's DOS path
        mov ax, [0x2c]
        mov es, ax
        xor di, di
        mov si, comspec
        mov cx, comspec_len
        repe cmpsb
        expect cx, 0, 40
        expect byte [es:di], 0, 41
        expect word [es:di+1], 1, 42
        add di, 3
        mov si, path
        mov cx, path_len
        repe cmpsb
        expect cx, 0, 43

        ; the environment's MCB lies just below it and is the first of the chain
        push ds
        mov ax, 0x50
        mov ds, ax
        mov bx, [0xae]
        pop ds
        mov ax, es
        dec ax
        expect ax, bx, 50
        mov es, ax
        expect byte [es:0], 'M', 51
        mov ax, cs                              ; the program's block is the last one
        dec ax
        mov es, ax
        expect byte [es:0], 'Z', 52
        mov ax, 0xb800
        mov bx, cs
        sub ax, bx
        expect [es:3], ax, 53
        hlt

        check_failed_handler

tail:    db " hello.txt x", 13
fcb1:    db "HELLO   TXT"
blank:   db "           "
comspec: db "COMSPEC=COMMAND.COM", 0, "A=1", 0, "B=2", 0
comspec_len equ $ - comspec
path:    db "C:\LD_PSP.COM", 0
path_len equ $ - path
