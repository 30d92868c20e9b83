; Int 16h 00h: wait for a key and take it from the BIOS keyboard buffer. Waiting as 8086 code
; keeps the timer and keyboard interrupts coming while the program waits.
; Returns the key in AX (ASCII in AL, scan code in AH).
        bits 16
        org 0
%include "host_trap.inc"

        push es
        mov ax, BiosDataSegment
        mov es, ax
wait_key:
        mov ah, 1                       ; is a key there? ZF set when not
        host_int 0x16
        jz wait_key
        cli                             ; the keyboard interrupt also moves the buffer pointers
        add word [es:KbdHead], 2
        cmp word [es:KbdHead], KbdBufferEnd
        jb taken
        mov word [es:KbdHead], KbdBufferStart
taken:
        sti
        pop es
        retf

        pad_to 40
