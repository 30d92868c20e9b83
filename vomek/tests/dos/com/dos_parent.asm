; Starts DOS_CHILD.COM, which leaks a file and memory, closes standard output and ends with
; code 5: afterwards 4Dh gives 5, the leaked memory is back, and standard output works.
; Then a missing program fails with 2, a TSR child's code comes back through 4Dh, and a child
; ending through int 20h returns once.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        expect_nc 1
        mov     bx, 0ffffh              ; the largest free block before
        dos     48h
        mov     [largest], bx
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     dx, child
        call    run
        expect_nc 2
        dos     4dh
        expect_ax 5, 3
        mov     bx, 0ffffh              ; the child's blocks are free again
        dos     48h
        cmp     bx, [largest]
        je      .memory
        exit_with 4
.memory:
        mov     bx, 1
        mov     dx, ok
        mov     cx, 4
        dos     40h
        expect_ax 4, 5
        mov     dx, nosuch
        call    run
        expect_cy 6
        expect_ax 2, 7
        mov     dx, tsr
        call    run
        expect_nc 8
        dos     4dh
        expect_ax 7, 9
        mov     dx, retchild            ; a child that ends through int 20h
        call    run
        expect_nc 10
        dos     4dh
        expect_ax 0, 11
        exit_with 0

run:                                    ; exec DS:DX with the parameter block
        push    es
        mov     bx, param
        push    ds
        pop     es
        mov     ax, 4b00h
        int     21h
        push    cs                      ; a resident child leaves its own DS behind
        pop     ds
        pop     es
        ret

check_failed:
        dos     4ch

child   db      "DOS_CHILD.COM", 0
tsr     db      "dos_tsr", 0
retchild db     "DOS_RET.COM", 0
nosuch  db      "NOSUCH.COM", 0
ok      db      "ok", 13, 10
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
largest dw      0
        times 128 dw 0
stack_top:
