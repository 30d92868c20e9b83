; Starts "dos_hello" by its bare name, which only the PATH of the environment can find, and
; ends with the child's exit code (100 + the error code when exec fails).
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        run_child_and_exit_with_its_code child, param

child   db      "dos_hello", 0
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
        times 128 dw 0
stack_top:
