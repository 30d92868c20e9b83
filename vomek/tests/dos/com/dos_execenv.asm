; Starts DOS_RUNPATH.COM with the environment inherited (segment 0 in the parameter block), so
; that it finds its own child along the PATH given to vomek; ends with the child's exit code.
        org     100h
%include "dos_check.inc"

start:
        shrink_memory_to_stack
        run_child_and_exit_with_its_code child, param

child   db      "DOS_RUNPATH.COM", 0
tail    db      0, 13
fcb     times 16 db 0
param   dw      0, tail, 0, fcb, 0, fcb, 0
        times 128 dw 0
stack_top:
