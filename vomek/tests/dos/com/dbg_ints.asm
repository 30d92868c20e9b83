; INT 1, INT 3 and INTO with the vectors left as DOS has them: each returns to the next
; instruction with the registers and flags the program had, as an IRET handler does, and
; single-stepping through vector 1 goes on. A handler of the program's own is called instead.
        cpu 8086
        org 100h
%include "ld_check.inc"

start:
        ; INT 3 in both encodings, with interrupts disabled and carry set
        cli
        stc
        std
        mov ax, 0x1234
        mov bx, 0x5678
        pushf
        pop si
        int3
        pushf
        pop di
        expect si, di, 1
        expect ax, 0x1234, 2
        expect bx, 0x5678, 3
        pushf
        pop si
        int 3
        pushf
        pop di
        expect si, di, 4
        ; INT 1
        pushf
        pop si
        int 1
        pushf
        pop di
        expect si, di, 5
        sti
        cld
        clc

        ; INTO goes through vector 4 only with OF set, and comes back with it still set
        mov al, 0x7f
        add al, 1
        pushf
        pop si
        into
        pushf
        pop di
        expect si, di, 6
        mov al, 8
        test si, 0x0800
        jz check_failed
        xor al, al
        into

        ; single steps: each traps through vector 1, which returns with TF still set
        xor cx, cx
        pushf
        pop ax
        or ax, 0x0100
        push ax
        push cs
        mov ax, stepped
        push ax
        iret
stepped:
        inc cx
        inc cx
        inc cx
        pushf
        pop ax
        and ax, 0xfeff
        push ax
        popf
        expect cx, 3, 9

        ; the program's own handlers are called
        xor ax, ax
        mov es, ax
        mov ax, [es:3*4]
        mov [old3], ax
        mov ax, [es:3*4+2]
        mov [old3+2], ax
        cli
        mov word [es:3*4], own_handler
        mov [es:3*4+2], cs
        mov word [es:4*4], own_handler
        mov [es:4*4+2], cs
        sti
        int3
        mov al, 0x7f
        add al, 1
        into
        expect word [calls], 2, 10
        cli
        mov ax, [old3]
        mov [es:3*4], ax
        mov ax, [old3+2]
        mov [es:3*4+2], ax
        sti
        int3
        expect word [calls], 2, 11
        hlt

own_handler:
        inc word [cs:calls]
        iret

        check_failed_handler

old3:   dd 0
calls:  dw 0
