; 80x25 mode: int 10h and direct writes into video memory, checked through the -m screen dump.
        org     100h
        mov     ax, 0003h           ; set mode 3: switches to the 80x25 text area
        int     10h
        mov     ax, 0600h           ; blank the screen yellow on blue
        mov     bh, 1eh
        mov     cx, 0000h
        mov     dx, 184fh
        int     10h
        mov     ah, 02h             ; cursor to row 2, column 10
        mov     bh, 0
        mov     dx, 020ah
        int     10h
        mov     si, title
        call    tty_string
        mov     ax, 0b800h          ; "direct" at row 4, column 0 straight into video memory
        mov     es, ax
        mov     di, 4 * 160
        mov     si, direct
        mov     ah, 4fh
.copy:  lodsb
        or      al, al
        jz      .copied
        stosw
        jmp     .copy
.copied:
        mov     ax, 0601h           ; scroll the window of rows 3-6 up by one: "direct write"
        mov     bh, 07h             ; moves from row 4 to row 3
        mov     cx, 0300h
        mov     dx, 064fh
        int     10h
        mov     ah, 02h             ; teletype at the last column wraps to column 0 of that row
        mov     bh, 0
        mov     dx, 084fh
        int     10h
        mov     al, 'W'
        call    tty_char
        mov     al, 'X'
        call    tty_char
        hlt

title   db      'VOMEK SCREEN', 0
direct  db      'direct write', 0

%include "vid_kbd.inc"
