; Points standard output at a new file with force-duplicate, writes to it, starts a child
; (DOS_EXIT3.COM does not write; DOS_HELLO writes a line) that inherits it, and checks the
; file's contents after closing it.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        mov     dx, name
        xor     cx, cx
        dos     3ch
        expect_nc 1
        mov     [file], ax
        mov     bx, ax                  ; handle 1 := the file
        mov     cx, 1
        dos     46h
        expect_nc 2
        mov     bx, 1
        mov     dx, first
        mov     cx, 6
        dos     40h
        expect_ax 6, 3
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     bx, param
        mov     dx, child
        mov     ax, 4b00h
        int     21h
        expect_nc 4
        mov     bx, [file]              ; the file's own handle shares the position
        mov     dx, last
        mov     cx, 4
        dos     40h
        mov     cx, 0                   ; back to the start through the same handle
        mov     dx, 0
        mov     al, 0
        dos     42h
        mov     dx, buffer
        mov     cx, 64
        dos     3fh
        expect_ax 6 + 7 + 4, 5
        mov     si, buffer
        mov     di, expected
        mov     cx, 6 + 7 + 4
        repe    cmpsb
        je      .same
        exit_with 6
.same:
        exit_with 0

check_failed:
        dos     4ch

name     db      "OUT.TXT", 0
child    db      "DOS_HELLO.COM", 0
first    db      "first", 10
last     db      "last"
expected db      "first", 10, "hello", 13, 10, "last"
tail     db      0, 13
fcb      times 16 db 0
param    dw      0, tail, 0, fcb, 0, fcb, 0
file     dw      0
buffer   times 64 db 0
         times 128 dw 0
stack_top:
