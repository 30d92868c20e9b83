; Counts its int 23h calls with a handler that returns: says "ready", waits in a loop without any
; DOS call until a Ctrl-C has raised one, says "seen", then reads a key with int 21h 08h (which
; checks for Ctrl-C) and exits with the number of int 23h calls.
        org     100h
        mov     ax, 2523h
        mov     dx, on_break
        int     21h
        mov     si, ready
        call    tty_string
.wait:  cmp     word [breaks], 0
        je      .wait
        mov     si, seen
        call    tty_string
        mov     ah, 08h
        int     21h
        mov     al, [breaks]
        mov     ah, 4ch
        int     21h

on_break:
        inc     word [cs:breaks]
        iret

%include "vid_kbd.inc"

breaks  dw      0
ready   db      'ready ', 0
seen    db      'seen ', 0
