; A full-screen program for the real-terminal tests: a coloured title drawn through int 10h and
; video memory, then every key shown as its hex word on row 5 until Esc ends the program, or 'q'
; stops it with a fatal error (a jump to 0000:0000).
        org     100h
        mov     ax, 0003h
        int     10h
        mov     ah, 01h             ; hide the cursor: the end of the run must show it again
        mov     cx, 2000h
        int     10h
        mov     ax, 0600h           ; whole screen white on black
        mov     bh, 07h
        mov     cx, 0000h
        mov     dx, 184fh
        int     10h
        mov     ax, 0600h           ; row 1 yellow on blue
        mov     bh, 1eh
        mov     cx, 0100h
        mov     dx, 014fh
        int     10h
        mov     ah, 02h
        mov     bh, 0
        mov     dx, 0102h
        int     10h
        mov     si, title
        call    tty_string
        mov     ax, 0b800h          ; box corner and beta, written straight into video memory
        mov     es, ax
        mov     word [es:3 * 160], 4ec9h
        mov     word [es:3 * 160 + 2], 4ee1h
        mov     word [es:3 * 160 + 4], 4e1bh    ; ESC byte: must show as a glyph
        mov     word [es:29 * 160], 074ch       ; "LA" on row 29, seen when run with 50 rows
        mov     word [es:29 * 160 + 2], 0741h
        mov     word [es:45 * 160], 075ah       ; "Z" on row 45, beyond a 30-row terminal
.next:  mov     ah, 02h             ; cursor to row 5, column 0
        mov     bh, 0
        mov     dx, 0500h
        int     10h
        mov     ah, 00h
        int     16h
        push    ax
        mov     si, keylabel
        call    tty_string
        pop     ax
        push    ax
        call    tty_hex_word
        pop     ax
        cmp     al, 'q'
        jne     .not_q
        jmp     0:0
.not_q: cmp     ax, 011bh
        jne     .next
        mov     ah, 02h
        mov     dx, 0600h
        int     10h
        mov     si, done
        call    tty_string
        hlt

title   db      'VOMEK KEYS', 0
keylabel db     'key ', 0
done    db      'done', 0

%include "vid_kbd.inc"
