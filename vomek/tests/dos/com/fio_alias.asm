; Uses the short aliases of long host names: reads verylongname.txt as VERYLO~1.TXT, renames it
; to SHORT.TXT, deletes verylongnumber2.txt as VERYLO~2.TXT and makes and enters a folder.
        org     100h
%include "dos_check.inc"

start:
        mov     dx, alias1
        mov     al, 0
        dos     3dh
        expect_nc 1
        mov     bx, ax
        mov     dx, buffer
        mov     cx, 4
        dos     3fh
        expect_ax 4, 2
        cmp     word [buffer], "lo"
        je      .read
        exit_with 3
.read:
        dos     3eh
        mov     dx, alias1
        mov     di, newname
        dos     56h
        expect_nc 4
        mov     dx, alias2
        dos     41h
        expect_nc 5
        mov     dx, folder              ; mkdir, chdir, current directory, chdir back
        dos     39h
        expect_nc 6
        dos     39h
        expect_cy 7
        dos     3bh
        expect_nc 8
        mov     si, buffer
        xor     dl, dl
        dos     47h
        expect_nc 9
        cmp     word [buffer], "NE"     ; upper case, as DOS keeps names
        je      .cwd
        exit_with 10
.cwd:
        mov     dx, up
        dos     3bh
        expect_nc 11
        mov     dx, upup                ; ".." at the root stays at the root
        dos     3bh
        expect_nc 12
        mov     si, buffer
        xor     dl, dl                  ; the current drive
        dos     47h
        cmp     byte [buffer], 0
        je      .root
        exit_with 13
.root:
        exit_with 0

check_failed:
        dos     4ch

alias1  db      "VERYLO~1.TXT", 0
alias2  db      "veryLO~2.txt", 0
newname db      "SHORT.TXT", 0
folder  db      "NewDir", 0
up      db      "..", 0
upup    db      "..\..\..", 0
buffer  times 80 db 0
