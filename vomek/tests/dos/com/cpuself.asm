; CPU self-check: computes known results with ordinary 8086 code and exits through
; int 21h function 4Ch with a bit set in the return code for every check that failed
; (0 = all passed).
        org 100h
        xor bp, bp              ; failed checks, one bit each

; 1: byte sieve of 8190 flags finds 1899 primes
        mov di, flags
        mov cx, 8190
        mov al, 1
        cld
        rep stosb
        xor dx, dx
        xor si, si
sv_next:
        cmp byte [flags + si], 0
        je sv_skip
        mov ax, si
        add ax, ax
        add ax, 3
        mov di, si
        add di, ax
sv_strike:
        cmp di, 8190
        jae sv_count
        mov byte [flags + di], 0
        add di, ax
        jmp sv_strike
sv_count:
        inc dx
sv_skip:
        inc si
        cmp si, 8190
        jb sv_next
        cmp dx, 1899
        je crc
        or bp, 1

; 2: CRC-16/ARC of "123456789" is BB3Dh
crc:    mov si, digits
        mov cx, 9
        xor dx, dx
crc_byte:
        lodsb
        xor dl, al
        mov ah, 8
crc_bit:
        shr dx, 1
        jnc crc_nopoly
        xor dx, 0A001h
crc_nopoly:
        dec ah
        jnz crc_bit
        loop crc_byte
        cmp dx, 0BB3Dh
        je moves
        or bp, 2

; 3: REP MOVSW copies 1000 words and REPE CMPSW finds them equal
moves:  mov si, 100h
        mov di, flags
        mov cx, 1000
        rep movsw
        mov si, 100h
        mov di, flags
        mov cx, 1000
        repe cmpsw
        jne moves_bad
        jcxz muldiv
moves_bad:
        or bp, 4

; 4: MUL and DIV round trip, IDIV truncates toward zero
muldiv: mov ax, 1234h
        mov cx, 5678h
        mul cx
        cmp dx, 0626h
        jne md_bad
        cmp ax, 0060h
        jne md_bad
        div cx
        cmp ax, 1234h
        jne md_bad
        test dx, dx
        jne md_bad
        mov ax, -7
        cwd
        mov cx, 2
        idiv cx
        cmp ax, -3
        jne md_bad
        cmp dx, -1
        je decimal
md_bad: or bp, 8

; 5: DAA after 19 + 28 gives 47 (BCD)
decimal:
        mov al, 19h
        add al, 28h
        daa
        cmp al, 47h
        je rotates
        or bp, 16

; 6: ROL and RCR through the carry
rotates:
        mov ax, 8001h
        rol ax, 1
        jnc rot_bad
        cmp ax, 0003h
        jne rot_bad
        stc
        rcr ax, 1
        jnc rot_bad
        cmp ax, 8001h
        je reverse
rot_bad:
        or bp, 32

; 7: STD with LODSB/STOSB reverses a string; XLAT looks it up
reverse:
        mov si, digits + 8
        mov di, flags
        mov cx, 9
rev_copy:
        std
        lodsb
        cld
        stosb
        loop rev_copy
        mov si, flags
        cmp byte [si], '9'
        jne rev_bad
        cmp byte [si + 8], '1'
        jne rev_bad
        mov bx, flags
        mov al, 3
        xlat                    ; flags[3] is '6'
        cmp al, '6'
        je done
rev_bad:
        or bp, 64

done:   mov ax, bp
        mov ah, 4Ch
        int 21h

digits: db "123456789"
flags:
