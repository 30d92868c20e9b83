; Which processor this is, found the way programs of the time found it, with 8086 code only:
; FLAGS bits 12-15 (always 1 on an 8086, kept 0 by a real-mode 80286), PUSH SP (the 8086
; pushes the decremented SP, the 80286 the value before) and a shift by CL = 33 (the 80286
; masks the count to 5 bits). Prints "8086" or "80286" when all three agree, else "mixed".
        org     100h

        xor     bx, bx                  ; one bit per sign of an 80286

        pushf
        pop     ax
        and     ax, 0FFFh
        push    ax
        popf
        pushf
        pop     ax
        and     ax, 0F000h
        jnz     .push_sp                ; bits 12-15 stayed set: an 8086
        or      bl, 1

.push_sp:
        push    sp
        pop     ax
        cmp     ax, sp
        jne     .shift
        or      bl, 2

.shift:
        mov     al, 1
        mov     cl, 33
        shl     al, cl
        or      al, al
        jz      .verdict                ; shifted out: all 33 counted
        or      bl, 4

.verdict:
        mov     si, name_8086
        or      bl, bl
        jz      .print
        mov     si, name_80286
        cmp     bl, 7
        je      .print
        mov     si, name_mixed
.print: call    tty_string
        mov     ax, 4c00h
        int     21h

%include "vid_kbd.inc"

name_8086:  db "8086", 13, 10, 0
name_80286: db "80286", 13, 10, 0
name_mixed: db "mixed", 13, 10, 0
