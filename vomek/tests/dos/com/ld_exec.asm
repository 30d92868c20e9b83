; Starts the program named by its first argument (exec 4B00h, empty tail) and ends with the
; child's exit code, or with 100 + the error code when exec refuses it.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        mov     si, 81h
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        mov     di, child
.copy:  cmp     al, ' '
        jbe     .named
        stosb
        lodsb
        jmp     .copy
.named: mov     byte [di], 0
        run_child_and_exit_with_its_code child, param

tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
child   times 128 db 0
        times 128 dw 0
stack_top:
