; File round trip through the handle functions: create, write, close, open, read to the end,
; seek past the end and write there, sizes, rename, delete. Exit code 0 when all is well,
; else the number of the failed check.
        org     100h
%include "dos_check.inc"

start:
        mov     dx, name1               ; create Test.Dat
        xor     cx, cx
        dos     3ch
        expect_nc 1
        mov     bx, ax
        mov     [handle], ax
        mov     dx, data                ; write 10 bytes
        mov     cx, 10
        dos     40h
        expect_nc 2
        expect_ax 10, 3
        xor     cx, cx                  ; writing 0 bytes writes nothing
        dos     40h
        expect_ax 0, 4
        dos     3eh                     ; close
        expect_nc 5
        dos     3eh                     ; closing again fails with 6
        expect_cy 6
        expect_ax 6, 7

        mov     dx, name1upper          ; open TEST.DAT for reading (other case)
        mov     al, 0
        dos     3dh
        expect_nc 8
        mov     bx, ax
        mov     dx, buffer              ; read 20: only the 10 there are
        mov     cx, 20
        dos     3fh
        expect_nc 9
        expect_ax 10, 10
        mov     si, buffer
        mov     di, data
        mov     cx, 10
        repe    cmpsb
        je      .same
        exit_with 11
.same:
        mov     dx, buffer              ; at the end: 0 bytes, no error
        mov     cx, 20
        dos     3fh
        expect_nc 12
        expect_ax 0, 13
        dos     3eh

        mov     dx, name1               ; open read/write, seek to 100, write a byte
        mov     al, 2
        dos     3dh
        expect_nc 14
        mov     bx, ax
        xor     cx, cx
        mov     dx, 100
        mov     al, 0
        dos     42h
        expect_nc 15
        expect_ax 100, 16
        mov     dx, data
        mov     cx, 1
        dos     40h
        expect_ax 1, 17
        xor     cx, cx                  ; the end is now at 101
        xor     dx, dx
        mov     al, 2
        dos     42h
        expect_ax 101, 18
        mov     cx, 0ffffh              ; back 101 from the end: the start
        mov     dx, -101
        mov     al, 2
        dos     42h
        expect_ax 0, 19
        mov     al, 3                   ; an invalid origin
        dos     42h
        expect_cy 20
        expect_ax 1, 21
        dos     3eh

        mov     dx, name1               ; rename to a long name, then the old name is gone
        mov     di, name2
        dos     56h
        expect_nc 22
        mov     dx, name1
        dos     41h
        expect_cy 23
        expect_ax 2, 24
        mov     dx, name2
        mov     al, 0
        dos     43h                     ; attributes: an archive file
        expect_nc 25
        and     cx, 0feh
        cmp     cx, 20h
        je      .attr
        exit_with 26
.attr:
        mov     dx, name2               ; delete it; a second delete fails
        dos     41h
        expect_nc 27
        dos     41h
        expect_cy 28

        mov     dx, missing             ; open of a missing file: 2
        mov     al, 0
        dos     3dh
        expect_cy 29
        expect_ax 2, 30
        mov     bx, 99                  ; read from a handle never opened: 6
        mov     cx, 1
        mov     dx, buffer
        dos     3fh
        expect_cy 31
        expect_ax 6, 32
        exit_with 0

check_failed:
        dos     4ch

name1           db      "Test.Dat", 0
name1upper      db      "C:\TEST.DAT", 0
name2           db      "renamed file.text", 0
missing         db      "NOSUCH\FILE.TXT", 0
data            db      "0123456789"
handle          dw      0
buffer          times 32 db 0
