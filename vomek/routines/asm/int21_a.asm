; Int 21h 0Ah: buffered keyboard input. DS:DX points at the buffer: byte 0 the maximum count,
; byte 1 the count returned, the characters from byte 2. A carriage return is stored after the
; counted characters but not counted; a full buffer returns without one.
; The keys come through the int 16h and echo through the int 21h vectors, so a program that
; hooks them sees these calls.
        bits 16
        org 0
%include "host_trap.inc"

        push bx
        push si
        push dx                         ; the echo uses DL; DOS keeps DX for the caller
        mov si, dx
        mov byte [si+1], 0
        cmp byte [si], 0
        je done
next_key:
        mov ah, 1
        int 0x16
        jz next_key
        mov ah, 0
        int 0x16
        cmp al, 8
        jne store
        cmp byte [si+1], 0              ; backspace at the start of the line: ignored
        je next_key
        dec byte [si+1]
        jmp echo
store:
        mov bl, [si+1]
        mov bh, 0
        mov [si+bx+2], al
        cmp al, 0x0d
        je done
        inc byte [si+1]
echo:
        mov dl, al
        mov ah, 2
        int 0x21
        mov al, [si+1]
        cmp al, [si]
        jne next_key
done:
        clc
        pop dx
        pop si
        pop bx
        retf

        pad_to 72
