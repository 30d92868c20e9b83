; Polls for a key that does not come, as the first letter of the command tail says: b through
; int 21h 0Bh, 6 through 06h with DL = FFh, k through int 16h 01h, each 300 times in a row; B and
; K the same with some 7000 cycles of work between the polls. Exits 0.
; With t it counts timer ticks through int 1Ch while it polls 0Bh, says "ready" after 3 of them,
; then polls on until a key comes and exits with the key's character.
        cpu 8086
        org 100h
Polls   equ 300

        mov al, [82h]                   ; the tail begins with a space
        cmp al, 't'
        je ticks
        mov [mode], al
        mov cx, Polls
.poll:  push cx
        call poll_once
        cmp byte [mode], 'B'
        je .work
        cmp byte [mode], 'K'
        jne .next
.work:  mov cx, 400
.busy:  loop .busy
.next:  pop cx
        loop .poll
        mov ax, 4c00h
        int 21h

poll_once:
        mov al, [mode]
        cmp al, 'k'
        je .bios
        cmp al, 'K'
        je .bios
        cmp al, '6'
        je .direct
        mov ah, 0bh
        int 21h
        ret
.direct:
        mov ah, 06h
        mov dl, 0ffh
        int 21h
        ret
.bios:  mov ah, 01h
        int 16h
        ret

ticks:  mov ax, 251ch
        mov dx, tick
        int 21h
.wait:  mov ah, 0bh
        int 21h
        cmp word [ticks_seen], 3
        jb .wait
        mov si, ready
        call tty_string
.key:   mov ah, 0bh
        int 21h
        or al, al
        jz .key
        mov ah, 08h
        int 21h
        mov ah, 4ch
        int 21h

tick:   inc word [cs:ticks_seen]
        iret

%include "vid_kbd.inc"

mode        db 0
ticks_seen  dw 0
ready       db 'ready', 0
