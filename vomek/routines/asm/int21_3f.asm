; Int 21h 3Fh on the console: DS:DX is the caller's buffer, CX the bytes wanted. A typed line is
; kept in this segment between calls, so a line longer than a call asks for is handed out over
; several calls. Returns the bytes delivered in AX, CF clear: none for a line that begins with
; Ctrl-Z, which is how DOS tells the end of console input.
; The keys come through the int 16h and echo through the int 21h vectors.
        bits 16
        org 0
%include "host_trap.inc"

MaxWanted       equ 80
MaxLine         equ 0x4f                ; a line ends by itself after 79 keys

        push bx
        push cx
        push dx
        push di
        push si
        mov di, dx                      ; the echo uses DL
        xor ax, ax
        mov [cs:delivered], ax
        or cx, cx
        jnz have_count
        jmp finish
have_count:
        cmp cx, MaxWanted
        jbe store_wanted
        mov cx, MaxWanted
store_wanted:
        mov [cs:wanted], cx
        mov ax, [cs:read_pos]           ; bytes left over from a previous line?
        cmp ax, [cs:line_len]
        jb copy

read_key:
        mov ah, 1
        int 0x16
        jz read_key
        mov ah, 0
        int 0x16
        cmp al, 8
        jne append
        cmp word [cs:wanted], 1         ; a one-byte read takes a backspace as data
        je append
        cmp word [cs:line_len], 0
        je after_key
        dec word [cs:line_len]
        call echo
        jmp after_key
append:
        mov bx, [cs:line_len]
        mov [cs:line+bx], al
        inc word [cs:line_len]
        cmp al, 0x0d                    ; Enter ends the line at once, without an echo
        je end_line
        cmp al, 8
        je after_key
        call echo
after_key:
        mov ax, [cs:line_len]
        cmp ax, [cs:wanted]
        je copy
        cmp ax, MaxLine
        jb read_key

end_line:
        mov bx, [cs:line_len]
        mov byte [cs:line+bx], 0x0a
        inc word [cs:line_len]
        mov al, 0x0a
        call echo

copy:
        mov bx, [cs:read_pos]
        mov al, [cs:line+bx]
        cmp al, 0x1a                    ; a line that begins with Ctrl-Z is the end of the
        jne deliver                     ; input: the caller gets none of it
        or bx, bx
        jz line_used
deliver:
        mov [di], al
        inc di
        inc word [cs:read_pos]
        inc word [cs:delivered]
        mov ax, [cs:read_pos]
        cmp ax, [cs:line_len]
        jb more
line_used:
        xor ax, ax
        mov [cs:read_pos], ax
        mov [cs:line_len], ax
        jmp finish
more:
        mov ax, [cs:delivered]
        cmp ax, [cs:wanted]
        jb copy

finish:
        mov ax, [cs:delivered]
        clc
        pop si
        pop di
        pop dx
        pop cx
        pop bx
        retf

echo:                                   ; writes AL with int 21h 02h
        mov dl, al
        mov ah, 2
        int 0x21
        ret

        pad_to 0xe9
wanted:         dw 0                    ; bytes wanted by this call, at most 80
delivered:      dw 0                    ; bytes delivered so far by this call
read_pos:       dw 0                    ; read position in the line
line_len:       dw 0                    ; bytes in the line
line:           times 87 db 0
