; Keyboard input through DOS in 80xN mode: a line with 0Ah, a key without echo (08h), a key
; with echo (01h), and an extended key through 06h in two calls. Ends with exit code 0 when
; "abc" Enter, "x", "y" and Up arrived, else the number of the failed check.
        org     100h
%include "dos_check.inc"

start:
        mov     ax, 0003h               ; a mode set switches to the mirrored text screen
        int     10h
        print   ready
        mov     dx, line
        dos     0ah
        cmp     byte [line + 1], 3
        je      .count
        exit_with 1
.count:
        cmp     word [line + 2], "ab"
        je      .text
        exit_with 2
.text:
        dos     08h
        cmp     al, 'x'
        je      .eight
        exit_with 3
.eight:
        dos     01h
        cmp     al, 'y'
        je      .one
        exit_with 4
.one:
        print   extended
.wait:
        mov     dl, 0ffh                ; 06h: 0 first, then the scan code
        dos     06h
        jz      .wait
        cmp     al, 0
        je      .first
        exit_with 5
.first:
        mov     dl, 0ffh
        dos     06h
        cmp     al, 48h
        je      .done
        exit_with 6
.done:
        print   passed
        exit_with 0

check_failed:
        dos     4ch

ready    db      "KEYS READY", 13, 10, "$"
extended db      13, 10, "PRESS UP", 13, 10, "$"
passed   db      13, 10, "KEYS PASSED$"
line     db      10, 0
         times 12 db 0
