; The small BIOS services and the layout a program finds at start: INT 11h, 12h and 1Ah, an
; unknown interrupt, a hooked vector that chains to its stub, the BIOS data area and the ROM.
        cpu 8086
        org 100h
%include "ld_check.inc"

start:
        int 0x11
        expect ax, 0x002c, 1                    ; 80x25 colour, whatever 0040:0010 holds
        int 0x12
        expect ax, 640, 2

        mov ah, 0
        int 0x1a
        expect cx, 0, 3                         ; ticks since the run started
        cmp dx, 18 * 5
        jb ticks_ok
        mov al, 4
        jmp check_failed
ticks_ok:
        mov ah, 2
        stc
        int 0x1a
        mov al, 5
        jc check_failed
        expect dl, 0, 6
        cmp ch, 0x24
        mov al, 7
        jae check_failed

        ; an unserved interrupt changes nothing
        mov ax, 0x1234
        mov bx, 0x5678
        mov cx, 0x9abc
        mov dx, 0xdef0
        int 0x0f
        expect ax, 0x1234, 10
        expect bx, 0x5678, 11
        expect cx, 0x9abc, 12
        expect dx, 0xdef0, 13

        ; hook int 11h and chain to the old vector: the stub still answers
        xor ax, ax
        mov es, ax
        mov ax, [es:0x11*4]
        mov [old11], ax
        mov ax, [es:0x11*4+2]
        mov [old11+2], ax
        expect word [old11+2], 0x00c0, 20
        cli
        mov word [es:0x11*4], hook11
        mov [es:0x11*4+2], cs
        sti
        int 0x11
        expect ax, 0x002d, 21

        ; the BIOS data area and the ROM signature
        mov ax, 0x40
        mov es, ax
        expect word [es:0x10], 0x0021, 30
        expect word [es:0x13], 640, 31
        expect word [es:0x1a], 0x1e, 32
        expect byte [es:0x49], 3, 33
        expect word [es:0x63], 0x3d4, 34
        expect byte [es:0x84], 24, 35
        mov ax, 0xf000
        mov es, ax
        expect byte [es:0xfffe], 0xff, 36
        expect word [es:0xfff5], '08', 37

        ; the list of lists' device chain ends at once
        mov ax, 0x50
        mov es, ax
        les bx, [es:0xb4]
        expect word [es:bx], 0xffff, 40
        hlt

hook11:
        pushf
        call far [cs:old11]
        inc ax
        iret

        check_failed_handler

old11:  dd 0
