; Drives the built-in routines for int 21h 0Ah (0075:0000) and 3Fh (0060:0000) with its own
; keyboard: they read keys through the int 16h vector and echo through int 21h, so hooking both
; lets the program script the keys and record the echo.
        cpu 8086
        org 100h
%include "ld_check.inc"

start:
        xor ax, ax
        mov es, ax
        mov ax, [es:0x21*4]
        mov [old21], ax
        mov ax, [es:0x21*4+2]
        mov [old21+2], ax
        cli
        mov word [es:0x16*4], fake16
        mov [es:0x16*4+2], cs
        mov word [es:0x21*4], fake21
        mov [es:0x21*4+2], cs
        sti
        push cs
        pop es

        ; 0Ah, maximum 3, keys a b c d: returns at the maximum without a carriage return
        mov dx, line3
        call 0x0075:0x0000
        expect dx, line3, 1                     ; DX survives the echo
        expect byte [line3+1], 3, 2
        mov si, line3+2
        mov di, abc
        mov cx, 3
        repe cmpsb
        expect cx, 0, 3
        expect byte [line3+5], 0xee, 4

        ; 0Ah, maximum 5, keys d BS y Enter: count 1, the carriage return stored after it
        mov dx, line5
        call 0x0075:0x0000
        expect byte [line5+1], 1, 10
        expect word [line5+2], 0x0d79, 11

        ; 3Fh asking for 2 bytes returns as soon as two keys are typed
        mov dx, buffer
        mov cx, 2
        call 0x0060:0x0000
        expect ax, 2, 20
        expect word [buffer], 'ef', 21

        ; 3Fh asking for 1 byte: Enter gives the carriage return, the next call the line feed
        mov cx, 1
        call 0x0060:0x0000
        expect ax, 1, 30
        expect byte [buffer], 0x0d, 31
        mov bx, [key_index]
        mov byte [buffer], 0
        mov cx, 1
        call 0x0060:0x0000
        expect ax, 1, 32
        expect byte [buffer], 0x0a, 33
        expect [key_index], bx, 34              ; no key was read for it

        ; 3Fh asking for 10 bytes: a BS b Enter edits the line to "b", CR and LF
        mov byte [buffer], 0
        mov cx, 10
        call 0x0060:0x0000
        expect ax, 3, 35
        expect word [buffer], 0x0d62, 36
        expect byte [buffer+2], 0x0a, 37

        ; 3Fh on a line that begins with Ctrl-Z (1A x Enter): nothing, the end of the input;
        ; later in a line (a 1A Enter) Ctrl-Z is data
        mov byte [buffer], 0
        mov cx, 10
        call 0x0060:0x0000
        expect ax, 0, 38
        expect byte [buffer], 0, 39
        mov cx, 10
        call 0x0060:0x0000
        expect ax, 4, 42
        expect word [buffer], 0x1a61, 43
        expect word [buffer+2], 0x0a0d, 44

        ; everything that was echoed
        mov si, echo
        mov di, expected_echo
        mov cx, expected_echo_len
        repe cmpsb
        expect cx, 0, 40
        expect word [echo_index], expected_echo_len, 41
        hlt

; Int 16h 00h takes the next scripted key, 01h shows it (ZF clear: a key is always there).
fake16:
        push bx
        mov bx, [cs:key_index]
        cmp ah, 0
        mov ax, [cs:keys + bx]
        jne .peek
        add word [cs:key_index], 2
.peek:  pop bx
        push ax
        mov ax, 1
        or ax, ax
        pop ax
        retf 2

; Int 21h 02h records DL; anything else goes to DOS.
fake21:
        cmp ah, 2
        je .echo
        jmp far [cs:old21]
.echo:  push bx
        mov bx, [cs:echo_index]
        mov [cs:echo + bx], dl
        inc word [cs:echo_index]
        pop bx
        retf 2

        check_failed_handler

old21:      dd 0
keys:       dw 0x1e61, 0x3062, 0x2e63, 0x2064           ; a b c d
            dw 0x0e08, 0x1579, 0x1c0d                   ; BS y Enter
            dw 0x1265, 0x2166                           ; e f
            dw 0x1c0d                                   ; Enter
            dw 0x1e61, 0x0e08, 0x3062, 0x1c0d           ; a BS b Enter
            dw 0x2c1a, 0x2d78, 0x1c0d                   ; Ctrl-Z x Enter
            dw 0x1e61, 0x2c1a, 0x1c0d                   ; a Ctrl-Z Enter
key_index:  dw 0
echo_index: dw 0
echo:       times 32 db 0
expected_echo: db "abc", "d", 8, "y", "ef", 10, "a", 8, "b", 10, 0x1a, "x", 10, "a", 0x1a, 10
expected_echo_len equ $ - expected_echo
abc:        db "abc"
line3:      db 3, 0
            times 6 db 0xee
line5:      db 5, 0
            times 8 db 0
buffer:     times 8 db 0
