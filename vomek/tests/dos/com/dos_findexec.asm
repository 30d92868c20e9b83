; Runs DOS_HELLO.COM once for every *.TXT file, walking the folder with find first/next in
; the default DTA between the exec calls, as make tools do; ends with the number of files.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        mov     [param + 4], cs
        mov     [param + 8], cs
        mov     [param + 12], cs
        xor     bp, bp
        mov     dx, pattern
        xor     cx, cx
        dos     4eh
        jc      .done
.next:
        inc     bp
        push    bp
        mov     bx, param
        mov     dx, child
        mov     ax, 4b00h
        int     21h
        push    cs
        pop     ds
        pop     bp
        expect_nc 100
        dos     4fh
        jnc     .next
.done:
        mov     ax, bp
        dos     4ch

check_failed:
        dos     4ch

pattern db      "*.TXT", 0
child   db      "DOS_HELLO.COM", 0
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
        times 128 dw 0
stack_top:
