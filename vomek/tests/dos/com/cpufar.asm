; Far transfers and interrupts: far calls and jumps, direct and through memory, far returns
; with and without a release count, INT through vectors of its own, INTO, INT 3 and IRET, and
; DOS calls through the interrupt stubs. Exits through int 21h function 4Ch with a bit set in
; the return code for every check that failed (0 = all passed).
        org 100h
        xor bp, bp              ; failed checks, one bit each
        mov [callseg], cs       ; the segments of the direct forms are written into the code
        mov [jmpseg], cs
        mov [farptr + 2], cs
        mov [jmpptr + 2], cs
        mov ax, 2560h
        mov dx, handler60
        int 21h
        mov ax, 2503h
        mov dx, handler3
        int 21h
        mov ax, 2504h
        mov dx, handler4
        int 21h

; 1: 1000 direct far calls add 3 each
        xor bx, bx
        mov cx, 1000
c1:     db 9Ah                  ; call far cs:farsub
        dw farsub
callseg: dw 0
        loop c1
        cmp bx, 3000
        je c1ok
        or bp, 1
c1ok:

; 2: 500 far calls through memory, whose RETF 4 releases the two words pushed before
        xor bx, bx
        mov [savedsp], sp
        mov cx, 500
c2:     push cx
        push cx
        call far [farptr]
        loop c2
        cmp bx, 1000
        jne c2bad
        cmp sp, [savedsp]
        je c2ok
c2bad:  or bp, 2
c2ok:

; 3: 1000 INT 60h, whose handler counts in SI; IRET gives the carry back
        xor si, si
        mov cx, 1000
        stc
c3:     int 60h
        jnc c3bad
        loop c3
        cmp si, 1000
        je c3ok
c3bad:  or bp, 4
c3ok:

; 4: INTO with and without an overflow, INT 3: the handlers add 1 and 16 to DI
        xor di, di
        mov cx, 200
c4:     mov al, 7Fh
        add al, 1
        into
        add al, 1
        into
        int3
        loop c4
        cmp di, 200 * 17
        je c4ok
        or bp, 8
c4ok:

; 5: 300 far jumps through memory, each back by a direct far jump
        xor dx, dx
        mov cx, 300
c5:     jmp far [jmpptr]
back5:  loop c5
        cmp dx, 300
        je c5ok
        or bp, 16
c5ok:

; 6: 300 times the DOS version (which sets BX and CX) and the current drive
        mov si, 300
c6:     mov ah, 30h
        int 21h
        cmp al, 3
        jne c6bad
        mov ah, 19h
        int 21h
        cmp al, 2
        jne c6bad
        dec si
        jnz c6
        jmp c6ok
c6bad:  or bp, 32
c6ok:

        mov ax, bp
        mov ah, 4Ch
        int 21h

farsub: add bx, 3
        retf
farsub2: add bx, 2
        retf 4
handler60: inc si
        iret
handler3: add di, 16
        iret
handler4: inc di
        iret
jmptarget: inc dx
        db 0EAh                 ; jmp far cs:back5
        dw back5
jmpseg: dw 0

farptr: dw farsub2, 0
jmpptr: dw jmptarget, 0
savedsp: dw 0
