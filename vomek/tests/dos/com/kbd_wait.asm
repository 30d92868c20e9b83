; Waits for one key with int 16h 00h (the BIOS read-key wait) and prints it as a hex word.
        org     100h
        mov     ah, 00h
        int     16h
        call    tty_hex_word
        hlt

%include "vid_kbd.inc"
