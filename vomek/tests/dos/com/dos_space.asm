; Prints what int 21h 36h reports for drives C:, D: and E:, one line each: AX BX CX DX as
; four hexadecimal words, so that the test can hold them against the host's own figures.
        cpu     8086
        org     100h
%include "dos_check.inc"

start:
        mov     dl, 3
.drive:
        push    dx
        dos     36h
        push    dx
        push    cx
        push    bx
        call    print_word
        pop     ax
        call    print_word
        pop     ax
        call    print_word
        pop     ax
        call    print_word
        print   crlf
        pop     dx
        inc     dl
        cmp     dl, 6
        jb      .drive
        exit_with 0

print_word:                             ; AX as four hexadecimal digits and a blank
        mov     cx, 4
.digit:
        push    cx
        mov     cl, 4
        rol     ax, cl
        push    ax
        and     al, 0fh
        add     al, '0'
        cmp     al, '9'
        jbe     .out
        add     al, 'A' - '9' - 1
.out:
        mov     dl, al
        dos     02h
        pop     ax
        pop     cx
        loop    .digit
        mov     dl, ' '
        dos     02h
        ret

crlf    db      13, 10, '$'
