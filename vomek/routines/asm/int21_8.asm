; Int 21h 08h: read a character without echo. An extended key (ASCII 0) takes two calls: the
; first returns 0 and leaves the key in the buffer, the second returns its scan code.
        bits 16
        org 0
%include "host_trap.inc"

        push es
        push bx
        mov bx, BiosDataSegment
        mov es, bx
wait_key:
        mov ah, 1
        host_int 0x16
        jz wait_key
        cli
        mov bx, [es:KbdHead]
        cmp byte [es:PendingScanCode], 0
        je ascii
        mov al, [es:bx+1]               ; second call for an extended key
        mov byte [es:PendingScanCode], 0
        jmp remove_key
ascii:
        mov al, [es:bx]
        cmp al, 0
        jne remove_key
        mov byte [es:PendingScanCode], 1
        jmp done
remove_key:
        add word [es:KbdHead], 2
        cmp word [es:KbdHead], KbdBufferEnd
        jb done
        mov word [es:KbdHead], KbdBufferStart
done:
        sti
        mov ah, 8
        pop bx
        pop es
        retf

        pad_to 88
