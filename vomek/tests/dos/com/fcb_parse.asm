; Parse filename (29h) on a table of texts and control bits: the drive prefix, separators,
; wildcards turned into "?", 8-character names running on into the extension, the bits that
; keep the drive, name and extension, and texts without a name. Exit code 0, else the number
; of the failed case (1-based) times 4 plus the failed part: 0 AL, 1 SI, 2 FCB fields, 3 the
; record fields.
        org     100h
%include "dos_check.inc"

; One case: text, control bits, expected AL, expected SI advance, expected first 12 FCB bytes,
; the 16 bytes the FCB holds before the call.
%macro case 5
        dw      %1
        db      %2, %3, %4
        db      %5
%endmacro
CASE_SIZE       equ     2 + 3 + 12
PREFILL         equ     16

start:
        mov     si, cases
        mov     bp, 1
.next:
        cmp     si, cases_end
        jae     .done
        mov     di, fcb                 ; the FCB before the call
        mov     cx, PREFILL
        push    si
        mov     si, prefill
        rep     movsb
        pop     si
        push    si
        mov     al, [si + 2]
        mov     si, [si]
        mov     bx, si
        mov     di, fcb
        dos     29h
        sub     si, bx                  ; SI advance
        mov     dx, si
        pop     si
        mov     cl, 0
        cmp     al, [si + 3]
        jne     .fail
        mov     cl, 1
        cmp     dl, [si + 4]
        jne     .fail
        mov     cl, 2
        push    si
        add     si, 5
        mov     di, fcb
        mov     cx, 12
        repe    cmpsb
        pop     si
        mov     cl, 2
        jne     .fail
        mov     cl, 3
        cmp     word [fcb + 12], 0      ; current block and record size cleared
        jne     .fail
        cmp     word [fcb + 14], 0
        jne     .fail
        add     si, CASE_SIZE
        inc     bp
        jmp     .next
.done:
        exit_with 0
.fail:
        mov     ax, bp
        shl     ax, 1
        shl     ax, 1
        add     al, cl
        dos     4ch

cases:
        case    t_drive,  00h, 0, 9,  {3, "FOO     TXT"}
        case    t_star,   00h, 1, 3,  {0, "????????C  "}
        case    t_tail,   01h, 1, 8,  {2, "X???????Y  "}
        case    t_tail,   00h, 0, 0,  {0, "           "}   ; the space ends it at once
        case    t_long,   00h, 0, 11, {0, "ABCDEFGHIJK"}
        case    t_ext,    0eh, 0, 2,  {7, "KEEPNAMEC  "}
        case    t_ext,    00h, 0, 2,  {0, "        C  "}
        case    t_empty,  0fh, 0, 0,  {7, "KEEPNAMEKEP"}
        case    t_blanks, 01h, 0, 3,  {0, "           "}
        case    t_later,  00h, 0, 7,  {0, "FOO     TXT"}   ; the "*" is another argument's
        case    t_quest,  00h, 1, 7,  {0, "FO?     ?AT"}
        case    t_dot8,   00h, 0, 11, {0, "ABCDEFGHIJ "}
        case    t_mid,    00h, 1, 5,  {0, "AB??????C  "}
        case    t_onA,    02h, 0, 3,  {1, "X          "}   ; a drive given replaces the kept one
        case    t_onQ,    00h, 0ffh, 3, {17, "X          "} ; Q: is no drive here
cases_end:

prefill db      7, "KEEPNAMEKEP", 1, 2, 3, 4
t_drive db      "c:foo.txt", 0
t_star  db      "*.c", 0
t_tail  db      " ;b:x*.y z", 0
t_long  db      "abcdefghijk", 0
t_ext   db      ".c", 0
t_empty db      0
t_blanks db     " ", 9, ",", 0
t_later db      "foo.txt *.c", 0
t_quest db      "fo?.?at", 13, 0
t_dot8  db      "abcdefgh.ij", 0
t_mid   db      "ab*.c", 0
t_onA   db      "a:x", 0
t_onQ   db      "q:x", 0
fcb     times 37 db 0
