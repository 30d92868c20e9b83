; HLT as an idle loop: with interrupts enabled and a hardware vector of its own, a program
; sleeps in HLT until its next tick or key and goes on after the HLT. The first letter of the
; command tail picks the case:
;   t  hooks int 8 in the vector table and int 1Ch through 25h, waits for 5 ticks with
;      STI, HLT; exits 5 (99 when an int 1Ch came without an int 8 before it)
;   k  hooks int 9 (chaining to the BIOS), waits with HLT for a key; exits with its character
;   c  hooks int 1Ch, then CLI, HLT: that ends the run; exit 7 if it does not
;   n  hooks nothing, STI, HLT: that ends the run; exit 7 if it does not
        org     100h
        mov     al, [82h]           ; the letter after the tail's leading space
        cmp     al, 't'
        je      ticks
        cmp     al, 'k'
        je      key
        cmp     al, 'c'
        je      cleared
        sti
        hlt
        jmp     not_stopped

cleared:
        mov     ax, 251ch
        mov     dx, tick_handler
        int     21h
        cli
        hlt
not_stopped:
        mov     ax, 4c07h
        int     21h

ticks:
        xor     ax, ax
        mov     es, ax
        cli
        mov     ax, [es:8*4]
        mov     [old8], ax
        mov     ax, [es:8*4+2]
        mov     [old8+2], ax
        mov     word [es:8*4], timer_handler
        mov     [es:8*4+2], cs
        sti
        mov     ax, 251ch
        mov     dx, tick_handler
        int     21h
.wait:  sti
        hlt
        cmp     word [tick_count], 5
        jb      .wait
        cli
        mov     ax, [old8]
        mov     [es:8*4], ax
        mov     ax, [old8+2]
        mov     [es:8*4+2], ax
        sti
        mov     al, 5
        cmp     byte [order_broken], 0
        je      .exit
        mov     al, 99
.exit:  mov     ah, 4ch
        int     21h

key:
        mov     ax, 3509h
        int     21h
        mov     [old9], bx
        mov     [old9+2], es
        mov     ax, 2509h
        mov     dx, keyboard_handler
        int     21h
.wait:  sti
        hlt
        cmp     byte [key_seen], 0
        je      .wait
        push    ds
        lds     dx, [old9]
        mov     ax, 2509h
        int     21h
        pop     ds
        mov     ah, 00h
        int     16h
        mov     ah, 4ch
        int     21h

timer_handler:
        mov     byte [cs:saw8], 1
        jmp     far [cs:old8]       ; the BIOS's int 8 goes on to int 1Ch

tick_handler:
        cmp     byte [cs:saw8], 0
        jne     .in_order
        mov     byte [cs:order_broken], 1
.in_order:
        mov     byte [cs:saw8], 0
        inc     word [cs:tick_count]
        iret

keyboard_handler:
        mov     byte [cs:key_seen], 1
        jmp     far [cs:old9]       ; the BIOS moves the key into its buffer

old8:           dd 0
old9:           dd 0
tick_count:     dw 0
saw8:           db 0
order_broken:   db 0
key_seen:       db 0
