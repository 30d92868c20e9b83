; Waits for keys through DOS: int 21h 01h (with echo), then a busy int 21h 0Bh status poll
; followed by int 21h 08h; prints each character as hex and ends with exit code 0.
        org     100h
        mov     ah, 01h
        int     21h
        call    tty_hex_byte
.poll:  mov     ah, 0bh
        int     21h
        or      al, al
        jz      .poll
        mov     ah, 08h
        int     21h
        call    tty_hex_byte
        mov     ax, 4c00h
        int     21h

%include "vid_kbd.inc"
