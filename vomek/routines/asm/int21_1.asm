; Int 21h 01h: read a key and echo it. Returns the character in AL.
        bits 16
        org 0
%include "host_trap.inc"

        mov ah, 0                       ; get the key
        host_int 0x16
        mov ah, 0x0a                    ; write it at the cursor
        host_int 0x10
        mov ah, 1
        retf

        pad_to 16
