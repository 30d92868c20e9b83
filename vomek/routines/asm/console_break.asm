; Ctrl-C read by a DOS console function (int 21h 01h, 08h, 0Ah, 3Fh on the console). The host
; has put the caller's registers back and SP on its INT 21h frame. As in DOS, int 23h decides:
; the default handler ends the program; a handler that returns with IRET (or with RETF and CF
; clear) has the call run again; RETF with CF set ends the program.
        bits 16
        org 0
%include "host_trap.inc"

        mov [cs:frame_sp], sp
        int 0x23
        cmp sp, [cs:frame_sp]
        je again
        jc abort                        ; RETF: its flags word is still on the stack
        add sp, 2
again:
        host_int 0x21
        retf 2
abort:
        add sp, 2
        host_int 0x23                   ; the default handler: "^C" and the end of the program

frame_sp:       dw 0

        pad_to 48
