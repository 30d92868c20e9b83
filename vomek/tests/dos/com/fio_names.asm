; The names DOS takes and refuses, and the device names that stand for devices everywhere.
; Creates, finds and deletes files with every character DOS allows in a name; every handle
; function refuses a name with a character DOS could not hold with error 3; find first (4Eh)
; and the FCB search (11h) report a device name as an entry with attribute 40h in any existing
; folder; NUL opens and takes writes through a handle and through an FCB, and records written
; to CON through an FCB reach the console. Exit code 0, else
; the number of the failed check (numbered from 1 by the FCB checks, from 41 by the
; others; 100 + n when a function did not refuse the n-th bad name, counted from 0, with 3).
        cpu     8086
        org     100h
%include "dos_check.inc"
%include "fcb_check.inc"

DTA_ATTR        equ     80h + 21
DTA_NAME        equ     80h + 30

start:
        mov     si, good_names          ; each good name: created, found, and kept or deleted
.good:
        mov     dx, si
        xor     cx, cx
        dos     3ch
        expect_nc 41
        mov     bx, ax
        mov     dx, si
        mov     cx, 4
        dos     40h
        dos     3eh
        mov     dx, si
        mov     cx, 0
        dos     4eh
        expect_nc 42
        call    skip_string
        cmp     byte [si], 0
        jne     .good
        mov     dx, cpi_head
        dos     41h
        expect_nc 43

        mov     si, bad_names           ; each name DOS could not hold: error 3 everywhere
        mov     bp, 100
.bad:
        mov     di, bad_calls
.call:
        mov     dx, si
        xor     cx, cx
        mov     ax, [di]
        int     21h
        call    refused_with_3
        add     di, 2
        cmp     di, bad_calls_end
        jb      .call
        inc     bp
        call    skip_string
        cmp     byte [si], 0
        jne     .bad

        mov     si, devices             ; find first: one entry, attribute 40h, the name
.device:
        mov     dx, si
        xor     cx, cx
        dos     4eh
        expect_nc 44
        expect_byte DTA_ATTR, 40h
        mov     di, DTA_NAME
        call    skip_string             ; SI: the name the entry must show
        call    compare_string
        expect_z
        call    skip_string
        cmp     byte [si], 0
        jne     .device
        mov     dx, nul_in_missing      ; IF EXIST DIR\NUL: no folder, no NUL
        xor     cx, cx
        dos     4eh
        expect_cy 45
        expect_ax 3, 46
        mov     dx, con_pattern         ; a wildcard never matches a device
        xor     cx, cx
        dos     4eh
        expect_cy 47

        mov     dx, fcb_dta             ; the FCB search: drive, directory entry
        dos     1ah
        fcb     11h, fcb_nul, 0
        expect_byte fcb_dta + FOUND_DRIVE, 3
        expect_word fcb_dta + FOUND_NAME, 'NU'
        expect_byte fcb_dta + FOUND_NAME + 2, 'L'
        expect_byte fcb_dta + FOUND_NAME + 3, ' '
        expect_byte fcb_dta + FOUND_ATTR, 40h
        expect_word fcb_dta + FOUND_SIZE, 0
        fcb     0fh, fcb_nul, 0         ; NUL through an FCB takes a record and keeps nothing
        fcb     15h, fcb_nul, 0
        fcb     10h, fcb_nul, 0
        fcb     16h, fcb_nul, 0
        fcb     14h, fcb_nul, 1
        fcb     10h, fcb_nul, 0
        fcb     13h, fcb_nul, 0ffh      ; and is never deleted

        fcb     0fh, fcb_con, 0         ; CON through an FCB: records appear on the console
        mov     word [fcb_con + FCB_RECSIZE], con_record_end - con_record
        mov     dx, con_record
        dos     1ah
        fcb     15h, fcb_con, 0
        fcb     14h, fcb_con, 1         ; and it gives no records to read
        fcb     10h, fcb_con, 0

        mov     dx, nul_handle          ; NUL through a handle, in a folder
        xor     cx, cx
        dos     3ch
        expect_nc 48
        mov     bx, ax
        mov     dx, good_names
        mov     cx, 4
        dos     40h
        expect_nc 49
        expect_ax 4, 50
        dos     3eh
        exit_with 0

refused_with_3:                         ; CF and AX from a call that must fail with error 3
        jnc     .wrong
        cmp     ax, 3
        jne     .wrong
        ret
.wrong:
        mov     ax, bp
        jmp     check_failed

skip_string:                            ; SI: past the NUL of the string at SI
        lodsb
        or      al, al
        jnz     skip_string
        ret

compare_string:                         ; ZF: the string at DI equals the one at SI
        push    si
.next:
        lodsb
        cmp     al, [di]
        jne     .done
        inc     di
        or      al, al
        jnz     .next
.done:
        pop     si
        ret

check_failed:
        dos     4ch

good_names:
        db      "CPI-HEAD.EXE", 0
        db      "#%&'()@.`{}", 0
        db      "!$^_~", 0
        db      84h, 94h, 81h, ".", 0e1h, 0
        db      0
cpi_head db     "CPI-HEAD.EXE", 0
bad_names:
        db      "Q", 0ah, "R", 0
        db      "TAB", 9, "X", 0
        db      "A|B", 0
        db      "A<B", 0
        db      "A>B", 0
        db      'A"B', 0
        db      "A[B]", 0
        db      "A+B", 0
        db      "A=B", 0
        db      "A;B", 0
        db      "A,B", 0
        db      "SUB|X\FILE", 0
        db      0
bad_calls:                              ; AX for each: create, create new, open, delete, attributes
        dw      3c00h, 5b00h, 3d00h, 4100h, 4300h
bad_calls_end:
devices:                                ; a pattern, then the name its entry shows
        db      "NUL", 0, "NUL", 0
        db      "con.txt", 0, "CON.TXT", 0
        db      "C:\SUB\PRN", 0, "PRN", 0
        db      "LPT1:", 0, "LPT1", 0
        db      0
nul_in_missing db "NOSUCH\NUL", 0
con_pattern db  "CO?", 0
nul_handle db   "SUB\NUL", 0
fcb_nul: fcb_blank "NUL        "
fcb_con: fcb_blank "CON        "
con_record db   "via fcb", 13, 10
con_record_end:
fcb_dta: times 64 db 0
