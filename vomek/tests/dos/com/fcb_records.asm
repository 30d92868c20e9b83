; Record transfer through an FCB as DOS 1 programs do it: create a file, write 299 full
; records and a 44-byte last one, close, reopen, read sequentially to the partial last record,
; random reads and writes, random block reads across the end, set random record, the 3-byte
; random record of large records, and requests no file could satisfy (record size 0, offsets
; beyond 4 GB, a DTA at the very end of memory). Exit code 0, else the number of the failed
; check.
        org     100h
%include "dos_check.inc"
%include "fcb_check.inc"

RECORDS         equ     299             ; full records; one partial record follows
PARTIAL         equ     44

start:
        mov     dx, buffer
        dos     1ah
        fcb     16h, file, 0            ; create
        expect_byte file + FCB_DRIVE, 3 ; drive 0 became C:
        expect_word file + FCB_RECSIZE, 128
        expect_word file + FCB_CURBLOCK, 0
        expect_byte file + FCB_CURREC, 0

        xor     bp, bp                  ; write records 0 to 298: the record number in every word
.write:
        mov     ax, bp
        call    fill_buffer
        fcb     15h, file, 0
        inc     bp
        cmp     bp, 128
        jne     .write_next
        expect_word file + FCB_CURBLOCK, 1
        expect_byte file + FCB_CURREC, 0
.write_next:
        cmp     bp, RECORDS
        jb      .write

        mov     word [file + FCB_RECSIZE], 1    ; the partial record: 44 records of one byte
        mov     word [file + FCB_RANDREC], RECORDS * 128
        mov     word [file + FCB_RANDREC + 2], 0
        mov     di, buffer
        mov     al, 0eeh
        mov     cx, PARTIAL
        rep     stosb
        mov     cx, PARTIAL
        fcb     28h, file, 0
        expect_reg cx, PARTIAL
        expect_word file + FCB_RANDREC, RECORDS * 128 + PARTIAL
        xor     cx, cx                  ; writing 0 records changes nothing
        fcb     28h, file, 0
        expect_reg cx, 0
        fcb     10h, file, 0            ; close
        fcb     10h, file, 0ffh         ; not open any more

        fcb     0fh, file, 0            ; reopen: the size of what was written
        expect_word file + FCB_RECSIZE, 128
        expect_word file + FCB_FILESIZE, (RECORDS * 128 + PARTIAL) & 0ffffh
        expect_word file + FCB_FILESIZE + 2, (RECORDS * 128 + PARTIAL) >> 16
        expect_word file + FCB_CURBLOCK, 0

        xor     bp, bp                  ; sequential reads return records 0 to 298 in order
.read:
        fcb     14h, file, 0
        mov     ax, bp
        call    check_buffer
        expect_z
        inc     bp
        cmp     bp, 128
        jne     .read_next
        expect_word file + FCB_CURBLOCK, 1
        expect_byte file + FCB_CURREC, 0
.read_next:
        cmp     bp, RECORDS
        jb      .read
        fcb     14h, file, 3            ; the partial record: its bytes, then zeros
        mov     di, buffer
        mov     al, 0eeh
        mov     cx, PARTIAL
        repe    scasb
        expect_z
        xor     al, al
        mov     cx, 128 - PARTIAL
        repe    scasb
        expect_z
        fcb     14h, file, 1            ; then the end of the file

        mov     word [file + FCB_RANDREC], 5    ; random read of record 5
        fcb     21h, file, 0
        mov     ax, 5
        call    check_buffer
        expect_z
        expect_word file + FCB_CURBLOCK, 0
        expect_byte file + FCB_CURREC, 5
        expect_word file + FCB_RANDREC, 5       ; not advanced
        mov     word [file + FCB_RANDREC], 200
        fcb     21h, file, 0
        expect_word file + FCB_CURBLOCK, 1
        expect_byte file + FCB_CURREC, 72
        mov     word [file + FCB_RANDREC], RECORDS
        fcb     21h, file, 3
        mov     word [file + FCB_RANDREC], RECORDS + 1
        fcb     21h, file, 1

        mov     di, buffer              ; block read of 4 records where 300 bytes remain
        xor     ax, ax
        mov     cx, 600
        rep     stosb
        mov     word [file + FCB_RANDREC], RECORDS - 2
        mov     cx, 4
        fcb     27h, file, 3
        expect_reg cx, 3
        expect_word file + FCB_RANDREC, RECORDS + 1
        expect_word buffer, RECORDS - 2
        expect_word buffer + 128, RECORDS - 1
        expect_byte buffer + 256, 0eeh
        mov     di, buffer + 300        ; the rest of the 512 bytes is 1Ah, nothing beyond
        mov     al, 1ah
        mov     cx, 212
        repe    scasb
        expect_z
        expect_byte buffer + 512, 0
        mov     cx, 4                   ; at the end: nothing
        fcb     27h, file, 1
        expect_reg cx, 0
        mov     word [file + FCB_RANDREC], 10   ; two whole records in one block
        mov     cx, 2
        fcb     27h, file, 0
        expect_reg cx, 2
        expect_word buffer + 128, 11
        expect_word file + FCB_RANDREC, 12
        expect_byte file + FCB_CURREC, 12

        mov     ax, 5555h               ; random write of record 7, read back
        call    fill_buffer
        mov     word [file + FCB_RANDREC], 7
        fcb     22h, file, 0
        expect_word file + FCB_RANDREC, 7
        mov     ax, 1
        call    fill_buffer
        fcb     21h, file, 0
        mov     ax, 5555h
        call    check_buffer
        expect_z

        mov     word [file + FCB_CURBLOCK], 2   ; set random record from block 2, record 3
        mov     byte [file + FCB_CURREC], 3
        mov     al, 77h
        fcb     24h, file, 77h          ; no file involved: AL is left alone
        expect_word file + FCB_RANDREC, 259
        expect_word file + FCB_RANDREC + 2, 0

        mov     word [file + FCB_RANDREC], 6    ; records of 64 bytes or more: 3 bytes only
        mov     word [file + FCB_RANDREC + 2], 0ab00h
        fcb     21h, file, 0
        mov     ax, 6
        call    check_buffer
        expect_z
        expect_byte file + FCB_RANDREC + 3, 0abh
        mov     word [file + FCB_CURBLOCK], 0
        mov     byte [file + FCB_CURREC], 9
        mov     al, 0
        fcb     24h, file, 0
        expect_word file + FCB_RANDREC, 9
        expect_byte file + FCB_RANDREC + 2, 0
        expect_byte file + FCB_RANDREC + 3, 0abh

        mov     word [file + FCB_RECSIZE], 0    ; record size 0: refused, nothing moves
        mov     word [file + FCB_RANDREC], 1
        mov     word [file + FCB_RANDREC + 2], 0
        fcb     14h, file, 1
        fcb     21h, file, 1
        mov     cx, 4
        fcb     27h, file, 1
        expect_reg cx, 0
        expect_word file + FCB_RANDREC, 1

        mov     word [file + FCB_RECSIZE], 32   ; an offset beyond 4 GB is refused
        mov     word [file + FCB_RANDREC], 0
        mov     word [file + FCB_RANDREC + 2], 0ffffh
        fcb     22h, file, 1
        fcb     21h, file, 1
        mov     cx, 8
        fcb     28h, file, 1
        expect_reg cx, 0

        mov     word [file + FCB_RECSIZE], 0ffffh   ; huge blocks into a DTA at the end of memory
        mov     word [file + FCB_RANDREC], 0
        mov     word [file + FCB_RANDREC + 2], 0
        push    ds
        mov     ax, 0ffffh
        mov     ds, ax
        mov     dx, 0fff0h
        dos     1ah
        pop     ds
        mov     cx, 0ffffh
        fcb     27h, file, 3
        expect_reg cx, 1
        mov     dx, buffer
        dos     1ah

        mov     word [file + FCB_RECSIZE], 128
        fcb     10h, file, 0
        fcb     13h, file, 0            ; delete
        fcb     13h, file, 0ffh
        fcb     0fh, file, 0ffh
        exit_with 0

fill_buffer:                            ; 64 words of AX at the DTA
        mov     di, buffer
        mov     cx, 64
        rep     stosw
        ret

check_buffer:                           ; ZF: the DTA holds 64 words of AX
        mov     di, buffer
        mov     cx, 64
        repe    scasw
        ret

check_failed:
        dos     4ch

file:   fcb_blank "FCBTEST DAT"
buffer: times 640 db 0
