; FCB names as DOS 1 programs use them: files found whatever their host case and by their
; 8.3 alias, rename and delete of single files, and wildcard names that would become host
; names, which are refused (AL = FFh) without touching any file. Run in a root holding
; readme.TXT and verylongname.txt. Exit code 0, else the number of the failed check.
        org     100h
%include "dos_check.inc"
%include "fcb_check.inc"

start:
        mov     dx, buffer
        dos     1ah
        fcb     0fh, readme, 0          ; host name readme.TXT
        expect_word readme + FCB_FILESIZE, 8
        fcb     14h, readme, 3
        expect_byte buffer, 'r'
        fcb     0fh, readme2, 0         ; the same file through another FCB: reopened
        fcb     10h, readme, 0
        fcb     10h, readme2, 0ffh      ; both FCBs named the one open file
        fcb     0fh, alias, 0           ; verylongname.txt by its alias
        expect_word alias + FCB_FILESIZE, 9
        fcb     10h, alias, 0

        fcb     16h, one, 0             ; ONE.TMP and TWO.TMP
        fcb     10h, one, 0
        fcb     16h, two, 0
        fcb     10h, two, 0
        fcb     17h, ren_one, 0         ; ONE.TMP -> THREE.TMP
        fcb     0fh, one, 0ffh
        fcb     0fh, three, 0
        fcb     10h, three, 0
        fcb     17h, ren_one, 0ffh      ; ONE.TMP is gone
        fcb     17h, ren_clash, 0ffh    ; THREE.TMP -> TWO.TMP: the target exists
        fcb     17h, ren_wild, 0ffh     ; ?????.TMP -> "*.OLD": no such name
        fcb     17h, ren_to_wild, 0ffh  ; TWO.TMP -> TWO.???, which is TWO.TMP: exists
        fcb     0fh, two, 0             ; both still there under their names
        fcb     10h, two, 0
        fcb     0fh, three, 0
        fcb     13h, three, 0           ; deleting an open file closes it first
        fcb     10h, three, 0ffh
        fcb     13h, two, 0
        fcb     13h, two, 0ffh
        fcb     0fh, two, 0ffh
        fcb     16h, wild, 0ffh         ; no file gets a wildcard name
        fcb     0fh, noname, 0ffh       ; an empty name
        fcb     0fh, pathname, 0ffh     ; a name with a path in it
        exit_with 0

check_failed:
        dos     4ch

readme:         fcb_blank "README  TXT"
readme2:        fcb_blank "README  TXT"
alias:          fcb_blank "VERYLO~1TXT"
one:            fcb_blank "ONE     TMP"
two:            fcb_blank "TWO     TMP"
three:          fcb_blank "THREE   TMP"
wild:           fcb_blank "????????TMP"
noname:         fcb_blank "        TMP"
pathname:       fcb_blank "SUB\X   TXT"
ren_one:        fcb_rename "ONE     TMP", "THREE   TMP"
ren_clash:      fcb_rename "THREE   TMP", "TWO     TMP"
ren_wild:       fcb_rename "?????   TMP", "*       OLD"
ren_to_wild:    fcb_rename "TWO     TMP", "TWO     ???"
buffer:         times 128 db 0
