; Greets through DOS and ends with exit code 7: the demo program and the smallest end-to-end
; check of int 21h output and termination.
        org 100h
        mov dx, greeting
        mov ah, 09h
        int 21h
        mov ax, 4c07h
        int 21h
greeting db "Hello from DOS, running under vomek.", 13, 10, "$"
