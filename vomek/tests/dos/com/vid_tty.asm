; tty mode: teletype output reaches standard output as the program's bytes, 80h-FFh included,
; and a cursor move to the start of the next row is a line end.
        org     100h
        mov     si, message
        call    tty_string
        mov     ah, 03h             ; where the BIOS thinks the cursor is
        mov     bh, 0
        int     10h
        mov     ah, 02h             ; row 1, column 0: one row down from row 0
        mov     dx, 0100h
        int     10h
        mov     al, 'x'
        mov     ah, 09h             ; NUL-free write of character and attribute
        mov     bl, 07h
        mov     cx, 1
        int     10h
        hlt

message db      'Hello', 13, 10, 0c9h, 0cdh, 0bbh, 0

%include "vid_kbd.inc"
