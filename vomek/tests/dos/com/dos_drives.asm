; Run with D: mapped to a folder of its own that holds SIX.TXT ("on d...") and SUB, and a
; folder SUB in the root: selects and reports drives, keeps a current directory per drive,
; stays inside D:'s folder with "..", and reaches D: through handles, FCBs and searches.
; Exit code 0, else the number of the failed check.
        org     100h
%include "dos_check.inc"

%macro expect_al 2              ; AL must be %1, else exit %2
        cmp     al, %1
        je      %%ok
        mov     al, %2
        jmp     check_failed
%%ok:
%endmacro

; The current directory of drive %1 (0 = current) must be the string at %2, else exit %3.
%macro expect_cwd 3
        mov     dl, %1
        mov     si, buffer
        dos     47h
        expect_nc %3
        mov     si, buffer
        mov     di, %2
        call    same_string
        expect_nc %3
%endmacro

start:
        dos     19h
        expect_al 2, 1                  ; C: to begin with
        mov     dl, 3
        dos     0eh
        expect_al 3, 2                  ; the highest drive is D:
        dos     19h
        expect_al 3, 3

        mov     dx, six                 ; D:'s current directory is its top
        mov     al, 0
        dos     3dh
        expect_nc 4
        mov     bx, ax
        mov     dx, buffer
        mov     cx, 4
        dos     3fh
        cmp     word [buffer], "on"
        je      .read
        exit_with 5
.read:
        dos     3eh

        mov     dx, subdir              ; changing D:'s current directory leaves C:'s alone
        dos     3bh
        expect_nc 6
        expect_cwd 0, s_sub, 7
        expect_cwd 4, s_sub, 8
        expect_cwd 3, s_empty, 9

        mov     dx, newfile             ; a relative name is created on the current drive
        xor     cx, cx
        dos     3ch
        expect_nc 10
        mov     bx, ax
        mov     dx, letter_d
        mov     cx, 1
        dos     40h
        dos     3eh

        mov     dx, c_sub               ; "C:SUB" changes C:'s directory, not the drive
        dos     3bh
        expect_nc 11
        dos     19h
        expect_al 3, 12
        expect_cwd 3, s_sub, 13
        mov     dx, c_root
        dos     3bh
        expect_nc 14

        mov     dx, up_out              ; ".." stops at D:'s top, also from an absolute path
        mov     al, 0
        dos     3dh
        expect_nc 15
        mov     bx, ax
        dos     3eh
        mov     dx, abs_out
        mov     al, 0
        dos     3dh
        expect_nc 16
        mov     bx, ax
        dos     3eh

        mov     dl, 5                   ; E: is no drive
        mov     si, buffer
        dos     47h
        expect_cy 17
        expect_ax 15, 18
        mov     dl, 4
        dos     0eh
        dos     19h
        expect_al 3, 19
        mov     dl, 0                   ; A: has no folder of its own: it is C:
        dos     0eh
        dos     19h
        expect_al 2, 20

        mov     si, fcbname             ; on C: now: an FCB names D: by its drive byte
        mov     di, fcb
        mov     al, 0
        dos     29h
        expect_al 0, 21
        cmp     byte [fcb], 4
        je      .parsed
        exit_with 22
.parsed:
        mov     dx, fcb
        dos     16h
        expect_al 0, 23
        dos     10h
        expect_al 0, 24
        mov     dx, fcbsearch
        dos     11h
        expect_al 0, 25

        mov     dx, d_pattern           ; find first on D: from C:
        xor     cx, cx
        dos     4eh
        expect_nc 26
        mov     si, 80h + 30
        mov     di, s_six
        call    same_string
        expect_nc 27

        mov     dx, d_sub               ; D:'s current directory cannot be removed
        dos     3ah
        expect_cy 28
        exit_with 0

; CF clear when the strings at SI and DI are the same.
same_string:
        mov     al, [si]
        cmp     al, [di]
        jne     .differ
        inc     si
        inc     di
        or      al, al
        jnz     same_string
        clc
        ret
.differ:
        stc
        ret

check_failed:
        dos     4ch

six       db      "SIX.TXT", 0
subdir    db      "sub", 0
newfile   db      "NEW.TXT", 0
letter_d  db      "d"
c_sub     db      "C:SUB", 0
c_root    db      "C:\", 0
up_out    db      "D:..\..\..\SIX.TXT", 0
abs_out   db      "D:\..\..\SUB\NEW.TXT", 0
fcbname   db      "d:fcbfile.txt", 0
fcbsearch db      4, "????????TXT"
          times 25 db 0
d_pattern db      "D:\*.TXT", 0
d_sub     db      "D:\SUB", 0
s_sub     db      "SUB", 0
s_empty   db      0
s_six     db      "SIX.TXT", 0
fcb       times 37 db 0
buffer    times 80 db 0
