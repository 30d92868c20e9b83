; Whether FFFF:0010 is 0000:0000 (the 1 MB wrap), with A20 as it starts, after port 92h
; switches it on and off, and after the keyboard controller's output port does. Each line
; shows the gate's bit as read back (port 92h, or the output port through command D0h) and
; "wraps" or "no wrap". An 8086 has no gate: it always wraps.
        org     100h

        mov     si, at_start
        call    tty_string
        in      al, 92h
        call    show_probe

        in      al, 92h
        or      al, 2
        out     92h, al
        mov     si, port92_on
        call    tty_string
        in      al, 92h
        call    show_probe

        in      al, 92h
        and     al, 0FDh
        out     92h, al
        mov     si, port92_off
        call    tty_string
        in      al, 92h
        call    show_probe

        mov     al, 0DFh
        call    write_output_port
        mov     si, kbc_on
        call    tty_string
        call    read_output_port
        call    show_probe

        mov     al, 0DDh
        call    write_output_port
        mov     si, kbc_off
        call    tty_string
        call    read_output_port
        call    show_probe

        mov     ax, 4c00h
        int     21h

; The 8042's output port: command D1h, then the byte through port 60h; D0h reads it back.
write_output_port:
        push    ax
        mov     al, 0D1h
        out     64h, al
        pop     ax
        out     60h, al
        ret

read_output_port:
        mov     al, 0D0h
        out     64h, al
        in      al, 60h
        ret

; AL (the byte read back) in hex, then whether a byte written at 0000:0000 shows at FFFF:0010.
show_probe:
        call    tty_hex_byte
        push    ds
        push    es
        xor     ax, ax
        mov     es, ax
        dec     ax
        mov     ds, ax                  ; FFFFh
        mov     bl, [es:0]
        mov     byte [es:0], 0A5h
        mov     al, [10h]
        mov     byte [es:0], 5Ah
        mov     ah, [10h]
        mov     [es:0], bl
        pop     es
        pop     ds
        mov     si, no_wrap
        cmp     ax, 5AA5h
        jne     .print
        mov     si, wraps
.print: call    tty_string
        ret

%include "vid_kbd.inc"

at_start:   db "at start: ", 0
port92_on:  db "92h on: ", 0
port92_off: db "92h off: ", 0
kbc_on:     db "8042 on: ", 0
kbc_off:    db "8042 off: ", 0
wraps:      db " wraps", 13, 10, 0
no_wrap:    db " no wrap", 13, 10, 0
