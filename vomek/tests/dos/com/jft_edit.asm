; Edits its own job file table as a shell does: creates OUT.TXT, points handle 1 at it by
; writing the table byte, runs JFT_SAY.COM (whose 09h output must land in the file), puts
; handle 1 back, writes "parent" to the still open file and "back" to the console. Each
; failure ends with its own code.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        mov     dx, outname
        xor     cx, cx
        dos     3ch
        expect_nc 1
        mov     [file], ax
        les     di, [ds:34h]            ; the table, wherever the PSP says it is
        mov     al, [es:di + 1]
        mov     [saved], al
        mov     bx, [file]
        mov     al, [es:di + bx]
        mov     [es:di + 1], al         ; handle 1 now names the file's entry
        push    ds
        pop     es
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     dx, child
        mov     bx, param
        mov     ax, 4b00h
        int     21h
        push    cs
        pop     ds
        expect_nc 2
        les     di, [ds:34h]
        mov     al, [saved]
        mov     [es:di + 1], al
        push    ds
        pop     es
        mov     bx, [file]
        mov     dx, parent
        mov     cx, 6
        dos     40h
        expect_nc 3
        expect_ax 6, 4
        dos     3eh
        expect_nc 5
        mov     bx, 1
        mov     dx, back
        mov     cx, 6
        dos     40h
        expect_ax 6, 6
        exit_with 0

check_failed:
        dos     4ch

outname db      "OUT.TXT", 0
child   db      "JFT_SAY.COM", 0
parent  db      "parent"
back    db      "back", 13, 10
file    dw      0
saved   db      0
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
        times 128 dw 0
stack_top:
