; Reads standard input through the DOS console functions that check for Ctrl-C and one that
; does not: 0Ah shown as <line>, 08h as {c}, 01h echoed and followed by |, 07h as (c+40h), then
; 0Ah three times more. With any command tail it first hooks int 23h with a handler that
; writes ! and returns with IRET, so DOS runs the interrupted call again.
        org     100h
        cmp     byte [80h], 0
        je      .read
        mov     ax, 2523h
        mov     dx, on_break
        int     21h
.read:  call    read_line
        mov     ah, 08h
        int     21h
        mov     bl, '{'
        mov     bh, '}'
        call    show
        mov     ah, 01h
        int     21h
        mov     dl, '|'
        call    put
        mov     ah, 07h
        int     21h
        add     al, 40h
        mov     bl, '('
        mov     bh, ')'
        call    show
        mov     cx, 3
.lines: push    cx
        call    read_line
        pop     cx
        loop    .lines
        mov     ax, 4c00h
        int     21h

read_line:                          ; 0Ah into line, shown between < and >
        mov     ah, 0ah
        mov     dx, line
        int     21h
        mov     dl, '<'
        call    put
        mov     si, line + 2
        mov     cl, [line + 1]
        mov     ch, 0
        jcxz    .done
.char:  lodsb
        mov     dl, al
        call    put
        loop    .char
.done:  mov     dl, '>'
        jmp     put

show:                               ; AL between BL and BH
        mov     dl, bl
        push    ax
        call    put
        pop     ax
        mov     dl, al
        call    put
        mov     dl, bh
put:    mov     ah, 02h
        int     21h
        ret

on_break:
        push    ax
        push    dx
        mov     dl, '!'
        mov     ah, 02h
        int     21h
        pop     dx
        pop     ax
        iret

line:   db      20, 0
        times   22 db 0
