; Drives the built-in routines that take keys from the BIOS buffer, int 16h 00h (0081:0000) and
; int 21h 08h (007B:0000), with keys the program puts into the buffer itself: the key is taken
; at the head, the head wraps at the end, and an extended key takes two int 21h 08h calls.
        cpu 8086
        org 100h
%include "ld_check.inc"

BiosData  equ 0x40
Head      equ 0x1a
Tail      equ 0x1c

start:
        mov ax, BiosData
        mov es, ax
        cli
        mov word [es:0x1e], 0x2d78              ; x
        mov word [es:0x20], 0x3b00              ; F1, an extended key
        mov word [es:0x22], 0x1579              ; y
        mov word [es:Head], 0x1e
        mov word [es:Tail], 0x24
        sti

        or sp, sp                               ; ZF clear: the host reports a key waiting
        call 0x0081:0x0000                      ; AX: whatever int 16h 01h reported
        expect word [es:Head], 0x20, 2

        or sp, sp
        call 0x007b:0x0000
        expect ax, 0x0800, 3                    ; first half of F1; the key stays
        expect word [es:Head], 0x20, 4
        expect byte [es:0xd0], 1, 5
        or sp, sp
        call 0x007b:0x0000
        expect ax, 0x083b, 6                    ; its scan code, and now it is taken
        expect word [es:Head], 0x22, 7
        expect byte [es:0xd0], 0, 8
        or sp, sp
        call 0x007b:0x0000
        expect ax, 0x0879, 9
        expect word [es:Head], 0x24, 10

        ; a key in the last slot: taking it wraps the head to the start
        cli
        mov word [es:0x3c], 0x1e61              ; a
        mov word [es:Head], 0x3c
        mov word [es:Tail], 0x1e
        sti
        or sp, sp
        call 0x0081:0x0000
        expect word [es:Head], 0x1e, 21
        hlt

        check_failed_handler
