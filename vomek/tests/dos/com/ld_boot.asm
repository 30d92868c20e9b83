; A boot sector image (run with -b): checks that it starts at 07C0:0000 with the stack below.
        cpu 8086
        org 0
%include "ld_check.inc"

start:
        call here
here:   pop bx
        expect bx, here, 1
        mov ax, cs
        expect ax, 0x07c0, 2
        mov bx, ss
        expect ax, bx, 3
        mov bx, ds
        expect ax, bx, 4
        expect sp, 0xffff, 5
        expect word [510], 0xaa55, 6
        hlt

        check_failed_handler

        times 510 - ($ - $$) db 0
        dw 0xaa55
