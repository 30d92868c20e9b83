; The 80186/80286 additions, each once, folded into a checksum that is printed as four hex
; digits: the test holds it against the figure worked out apart from the emulator. The first
; of them is a shift by an immediate count, C1h, which an 8086 takes for RET: there the program
; returns to INT 20h in its PSP and ends without a word.
        cpu     286
        org     100h

%macro mix 1                    ; the checksum: rotated left once, then %1 xored in
        rol     word [sum], 1
        xor     [sum], %1
%endmacro

        mov     ax, 1
        shl     ax, 3                   ; 0008h
        mix     ax
        mov     dx, 0F000h
        sar     dx, 4                   ; FF00h
        mix     dx
        mov     cx, 1234h
        rol     cx, 4                   ; 2341h
        mix     cx
        mov     al, 1
        shl     al, 33                  ; the count is taken modulo 32: 02h
        xor     ah, ah
        mix     ax

; PUSH imm16 and PUSH imm8 (sign-extended)
        push    0BEEFh
        pop     ax
        mix     ax
        push    byte -2                 ; FFFEh
        pop     ax
        mix     ax

; IMUL reg, r/m, imm16 and imm8
        imul    ax, cx, 3               ; 2341h * 3 = 69C3h
        mix     ax
        imul    dx, [hundred], -5       ; -500 = FE0Ch
        mix     dx

; ENTER and LEAVE, at nesting levels 0 and 1
        mov     bp, 5555h
        enter   8, 0
        mov     ax, bp
        sub     ax, sp                  ; 8
        mix     ax
        leave
        mix     bp                      ; 5555h again
        enter   4, 1
        mov     ax, bp
        sub     ax, sp                  ; the frame pointer copied, then 4: 6
        mix     ax
        leave
        mix     bp

; PUSHA and POPA: SP among the pushed words as it was, the rest restored
        mov     ax, 1111h
        mov     cx, 2222h
        mov     dx, 3333h
        mov     bx, 4444h
        mov     si, 6666h
        mov     di, 7777h
        pusha
        mov     si, sp
        mov     ax, [si + 6]            ; DI, SI, BP, then SP
        sub     ax, sp                  ; 16
        mov     [pushed_sp], ax
        xor     ax, ax
        mov     cx, ax
        mov     dx, ax
        mov     bx, ax
        mov     bp, ax
        mov     si, ax
        mov     di, ax
        popa
        add     ax, cx
        add     ax, dx
        add     ax, bx
        add     ax, bp
        add     ax, si
        add     ax, di                  ; 1111h + 2222h + ... + 7777h (BP 5555h) = DDDCh
        mix     ax
        mov     ax, [pushed_sp]
        mix     ax

; BOUND with the index inside its bounds: no interrupt 5
        mov     ax, 50
        bound   ax, [bounds]
        mix     ax

; INS and OUTS: A20 on, then port 92h read twice into memory; both bytes go out to port 80h
        mov     al, 2
        out     92h, al
        cld
        mov     dx, 92h
        mov     di, port_bytes
        mov     cx, 2
        rep     insb
        xor     al, al
        out     92h, al
        mix     di                      ; port_bytes + 2
        mov     ax, [port_bytes]        ; 0202h
        mix     ax
        mov     dx, 80h
        mov     si, port_bytes
        mov     cx, 2
        rep     outsb
        mix     si                      ; port_bytes + 2

; SMSW: the machine status word of a real-mode 80286 after reset
        smsw    ax                      ; FFF0h
        mix     ax

        mov     ax, [sum]
        call    tty_hex_word
        mov     si, crlf
        call    tty_string
        mov     ax, 4c00h
        int     21h

%include "vid_kbd.inc"

hundred:    dw 100
bounds:     dw 0, 100
sum:        dw 0
pushed_sp:  dw 0
port_bytes: dw 0
crlf:       db 13, 10, 0
