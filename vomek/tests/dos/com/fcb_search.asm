; FCB directory search over a folder it builds (three files, two subdirectories): normal
; FCBs find plain files only; extended FCBs find plain files with any attribute but 08h alone
; (the volume label, which this drive lacks) and subdirectories (with "." and "..") when the
; attribute has 10h; the drive and directory entry written at the DTA, search next on a copy of the FCB and without a
; search, and in the root (which holds verylongname.txt and one hidden file) a search through
; an 8.3 alias and for hidden entries. Exit code 0, else the number of the failed check, or
; 80h + the attribute whose count was wrong.
        org     100h
%include "dos_check.inc"
%include "fcb_check.inc"

start:
        mov     dx, folder
        dos     39h
        expect_nc 250
        dos     3bh
        expect_nc 251
        mov     dx, dta
        dos     1ah
        mov     si, created             ; X1.DAT, X2.DAT, Y.TXT of one record each
.create:
        mov     dx, si
        mov     ah, 16h
        int     21h
        expect_reg al, 0
        mov     ah, 15h
        int     21h
        expect_reg al, 0
        mov     ah, 10h
        int     21h
        add     si, 37
        cmp     si, created_end
        jb      .create
        mov     dx, suba
        dos     39h
        mov     dx, subb
        dos     39h

        mov     di, dta                 ; what DOS writes: drive, then the directory entry
        mov     al, 0cch
        mov     cx, 64
        rep     stosb
        fcb     11h, x_dat, 0           ; X?.DAT: X1.DAT first (host order is by name)
        expect_byte dta + FOUND_DRIVE, 3  ; the drive searched: C:
        mov     si, dta + FOUND_NAME
        mov     di, x1_fields
        mov     cx, 11
        repe    cmpsb
        expect_z
        expect_byte dta + FOUND_ATTR, 20h
        expect_byte dta + FOUND_ATTR + 1, 0
        expect_word dta + FOUND_SIZE, 128
        expect_word dta + FOUND_SIZE + 2, 0
        expect_byte dta + FOUND_SIZE + 4, 0cch
        cmp     word [dta + FOUND_DATE], 21h    ; a date after 1980-01-01
        ja      .dated
        mov     al, 249
        jmp     check_failed
.dated:
        fcb     12h, x_dat, 0
        expect_byte dta + FOUND_NAME + 1, '2'
        fcb     12h, x_dat, 0ffh
        fcb     12h, x_dat, 0ffh        ; finished: stays finished

        fcb     11h, all, 0             ; search next given a copy of the FCB goes on
        mov     si, all
        mov     di, copy
        mov     cx, 37
        rep     movsb
        fcb     12h, copy, 0
        expect_byte dta + FOUND_NAME + 1, '2'

        mov     bx, all                 ; ????????.???: the three plain files
        call    count_matches
        expect_reg cx, 3
        mov     si, attribute_counts    ; extended FCBs: each attribute and what it finds here
.attribute:
        lodsb
        mov     [xall + XFCB_ATTR], al
        mov     bx, xall
        call    count_matches
        lodsb
        cmp     cl, al
        je      .counted
        mov     al, [si - 2]
        or      al, 80h
        jmp     check_failed
.counted:
        cmp     si, attribute_counts_end
        jb      .attribute
        mov     byte [xall + XFCB_ATTR], 10h
        fcb     11h, xall, 0            ; the extended result at the DTA
        expect_byte dta, 0ffh
        expect_byte dta + XFCB_ATTR, 10h
        expect_byte dta + XFCB_FCB + FOUND_DRIVE, 3
        expect_byte dta + XFCB_FCB + FOUND_NAME, '.'
        expect_byte dta + XFCB_FCB + FOUND_NAME + 1, ' '
        expect_byte dta + XFCB_FCB + FOUND_ATTR, 10h
        fcb     12h, xall, 0
        expect_word dta + XFCB_FCB + FOUND_NAME, '..'
        fcb     12h, xall, 0
        expect_word dta + XFCB_FCB + FOUND_NAME, 'SU'
        expect_word dta + XFCB_FCB + FOUND_NAME + 2, 'BA'
        mov     byte [xall + XFCB_ATTR], 08h    ; the volume label alone: none, search over
        fcb     11h, xall, 0ffh

        fcb     12h, unused, 0ffh       ; search next without a search first
        fcb     11h, nothing, 0ffh      ; no match
        fcb     11h, noname, 0ffh       ; no pattern

        mov     dx, up                  ; in the root: an alias and a long-named file
        dos     3bh
        fcb     11h, alias, 0
        mov     si, dta + FOUND_NAME
        mov     di, alias + FCB_NAME
        mov     cx, 11
        repe    cmpsb
        expect_z
        expect_word dta + FOUND_SIZE, 9
        mov     bx, all                 ; the plain files here, and what each attribute adds
        call    count_matches
        mov     di, cx
        mov     byte [xall + XFCB_ATTR], 02h    ; hidden: the hidden file, no folder
        mov     bx, xall
        call    count_matches
        sub     cx, di
        expect_reg cx, 1
        mov     byte [xall + XFCB_ATTR], 12h    ; hidden and folders: FSEARCH as well
        mov     bx, xall
        call    count_matches
        sub     cx, di
        expect_reg cx, 2
        mov     byte [xall + XFCB_ATTR], 10h    ; folders: FSEARCH, not the hidden file
        mov     bx, xall
        call    count_matches
        sub     cx, di
        expect_reg cx, 1
        exit_with 0

count_matches:                          ; CX := entries found for the FCB at BX
        xor     cx, cx
        mov     dx, bx
        mov     ah, 11h
.next:
        push    cx
        int     21h
        pop     cx
        cmp     al, 0
        jne     .done
        inc     cx
        mov     ah, 12h
        jmp     .next
.done:
        ret

check_failed:
        dos     4ch

attribute_counts:                       ; three plain files, SUBA, SUBB, "." and ".."
        db      00h, 3
        db      02h, 3                  ; no hidden entries here
        db      04h, 3
        db      08h, 0                  ; the volume label alone
        db      10h, 7
        db      12h, 7
        db      18h, 7
        db      20h, 3
attribute_counts_end:
folder  db      "FSEARCH", 0
up      db      "..", 0
suba    db      "SUBA", 0
subb    db      "SUBB", 0
created:
        fcb_blank "X1      DAT"
        fcb_blank "X2      DAT"
        fcb_blank "Y       TXT"
created_end:
x_dat:  fcb_blank "X?      DAT"
x1_fields db    "X1      DAT"
all:    fcb_blank "???????????"
xall:   db      0ffh, 0, 0, 0, 0, 0, 0
        fcb_blank "???????????"
copy:   times 37 db 0
unused: fcb_blank "???????????"
nothing: fcb_blank "NOTHERE    "
noname: fcb_blank "           "
alias:  fcb_blank "VERYLO~1TXT"
dta:    times 64 db 0
