; Delete and rename with "?" in the FCB, as DEL *.TMP and REN *.OLD *.NEW of COMMAND.COM use
; them: the plain files of the folder the FCB search would report, by their 8.3 names and
; aliases whatever their host case; read-only files, existing targets and names that would
; keep a wildcard are refused file by file. Run in a root that the test fills (see
; fcb_programs_test.cxx). Exit code 0, else the number of the failed check.
        org     100h
%include "dos_check.inc"
%include "fcb_check.inc"

start:
        mov     dx, buffer
        dos     1ah
        fcb     0fh, a_tmp, 0           ; host a.tmp, left open
        fcb     13h, all_tmp, 0         ; a.tmp, Mixed.Tmp and the long name go
        fcb     10h, a_tmp, 0ffh        ; the open one was closed first
        fcb     0fh, mixed_tmp, 0ffh
        fcb     13h, all_tmp, 0ffh      ; only the read-only keep.TMP is left: refused
        fcb     0fh, keep_txt, 0        ; another extension: untouched
        fcb     10h, keep_txt, 0
        fcb     13h, all_xyz, 0ffh      ; nothing matches

        fcb     17h, old_to_new, 0      ; one.OLD, Two.old; four.old's target exists
        fcb     0fh, one_new, 0
        fcb     10h, one_new, 0
        fcb     0fh, two_new, 0
        fcb     10h, two_new, 0
        fcb     17h, old_to_new, 0ffh   ; four.old is left and its target still exists
        fcb     17h, alias_to_txt, 0    ; longfilename.old by its alias -> LONGFI~1.TXT
        fcb     0fh, alias_txt, 0
        expect_word alias_txt + FCB_FILESIZE, 9
        fcb     10h, alias_txt, 0
        fcb     17h, one_to_one2, 0     ; one name, a pattern for the new one: ONE2.NEW
        fcb     0fh, one2_new, 0
        fcb     10h, one2_new, 0
        fcb     0fh, one_new, 0ffh
        fcb     17h, new_to_star, 0ffh  ; "*.OLD" names no file: nothing renamed
        fcb     0fh, two_new, 0
        fcb     10h, two_new, 0
        fcb     17h, xyz_to_abc, 0ffh   ; nothing matches
        exit_with 0

check_failed:
        dos     4ch

a_tmp:          fcb_blank "A       TMP"
mixed_tmp:      fcb_blank "MIXED   TMP"
keep_txt:       fcb_blank "KEEP    TXT"
all_tmp:        fcb_blank "????????TMP"
all_xyz:        fcb_blank "????????XYZ"
one_new:        fcb_blank "ONE     NEW"
two_new:        fcb_blank "TWO     NEW"
one2_new:       fcb_blank "ONE2    NEW"
alias_txt:      fcb_blank "LONGFI~1TXT"
old_to_new:     fcb_rename "????    OLD", "????    NEW"
alias_to_txt:   fcb_rename "LONGFI??OLD", "????????TXT"
one_to_one2:    fcb_rename "ONE     NEW", "???2    ???"
new_to_star:    fcb_rename "????    NEW", "*       OLD"
xyz_to_abc:     fcb_rename "????????XYZ", "????????ABC"
buffer:         times 128 db 0
