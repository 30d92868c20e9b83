; Exec mode 1 (load without running) and mode 3 (overlay) of DOS_HELLO.COM.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        dos     62h
        mov     [own], bx
        mov     bx, 10h                 ; a block for the overlay, before the .COM takes the rest
        dos     48h
        expect_nc 6
        mov     [overlay], ax
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     bx, param
        mov     dx, child
        mov     ax, 4b01h
        int     21h
        expect_nc 1
        dos     62h                     ; the child's PSP is current now
        cmp     bx, [own]
        jne     .switched
        exit_with 2
.switched:
        mov     [childpsp], bx
        cmp     word [param + 20], bx   ; a .COM starts at PSP:0100
        je      .cs
        exit_with 3
.cs:
        cmp     word [param + 18], 100h
        je      .ip
        exit_with 4
.ip:
        push    es
        mov     es, [param + 16]        ; the word at the reported SS:SP is FFFFh
        mov     di, [param + 14]
        cmp     word [es:di], 0ffffh
        pop     es
        je      .stack
        exit_with 5
.stack:
        mov     bx, [own]               ; back to our own PSP
        dos     50h

        mov     [overlay + 2], word 0
        mov     bx, overlay
        mov     dx, child
        mov     ax, 4b03h
        int     21h
        expect_nc 7
        expect_ax 0, 8
        push    es
        mov     es, [overlay]
        cmp     word [es:0], 01bbh      ; mov bx, 1: the first bytes of DOS_HELLO
        pop     es
        je      .loaded
        exit_with 9
.loaded:
        mov     dx, nosuch
        mov     ax, 4b02h               ; mode 2 does not exist
        int     21h
        expect_cy 10
        expect_ax 1, 11
        exit_with 0

check_failed:
        dos     4ch

own     dw      0
childpsp dw     0
overlay dw      0, 0
child   db      "DOS_HELLO.COM", 0
nosuch  db      "X.COM", 0
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0, 0, 0, 0, 0
        times 128 dw 0
stack_top:
