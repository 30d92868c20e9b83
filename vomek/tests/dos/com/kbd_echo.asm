; Reads three keys through int 16h and shows each as its hex word (scan code, character).
        org     100h
        mov     cx, 3
.key:   push    cx
        mov     ah, 01h             ; status first: the key stays in the buffer
.wait:  mov     ah, 01h
        int     16h
        jz      .wait
        mov     ah, 00h
        int     16h
        call    tty_hex_word
        mov     al, ' '
        call    tty_char
        pop     cx
        loop    .key
        hlt

%include "vid_kbd.inc"
