; FCB and handle access side by side, on different files: each file written through one kind
; and read back through the other, with the writes interleaved. Then a child that leaves an
; FCB file open: when it ends, its file is closed (the FCB table no longer has it) and its
; data is there. Exit code 0, else the number of the failed check.
        org     100h
%include "dos_check.inc"
%include "fcb_check.inc"

start:
        shrink_memory_to_stack
        expect_nc 250
        mov     dx, record
        dos     1ah

        fcb     16h, mixf, 0            ; MIXF.DAT through an FCB
        mov     dx, mixh_name           ; MIXH.DAT through a handle
        xor     cx, cx
        dos     3ch
        expect_nc 251
        mov     [handle], ax
        mov     al, 'A'
        call    fill_record
        fcb     15h, mixf, 0
        mov     al, 'B'
        call    write_handle
        mov     al, 'C'
        call    fill_record
        fcb     15h, mixf, 0
        mov     al, 'D'
        call    write_handle
        fcb     10h, mixf, 0
        mov     bx, [handle]
        dos     3eh
        expect_nc 252

        fcb     0fh, mixh, 0            ; MIXH.DAT read through an FCB in records of 100
        expect_word mixh + FCB_FILESIZE, 200
        mov     word [mixh + FCB_RECSIZE], 100
        fcb     14h, mixh, 0
        expect_byte record, 'B'
        expect_byte record + 99, 'B'
        fcb     14h, mixh, 0
        expect_byte record + 99, 'D'
        fcb     14h, mixh, 1
        mov     dx, mixf_name           ; MIXF.DAT read through a handle while MIXH.DAT is open
        mov     al, 0
        dos     3dh
        expect_nc 253
        mov     bx, ax
        mov     dx, buffer
        mov     cx, 300
        dos     3fh
        expect_ax 256, 254
        dos     3eh
        expect_byte buffer, 'A'
        expect_byte buffer + 127, 'A'
        expect_byte buffer + 128, 'C'
        expect_byte buffer + 255, 'C'
        fcb     10h, mixh, 0

        mov     [param + 4], cs         ; the child leaks LEAKED.DAT
        mov     [param + 8], cs
        mov     [param + 12], cs
        mov     dx, child
        mov     bx, param
        mov     ax, 4b00h
        int     21h
        expect_nc 249
        dos     4dh
        expect_ax 0, 248
        mov     dx, record
        dos     1ah
        fcb     10h, leaked, 0ffh       ; closed when the child ended
        mov     dx, leaked_name
        mov     al, 0
        dos     3dh
        expect_nc 247
        mov     bx, ax
        mov     dx, buffer
        mov     cx, 300
        dos     3fh
        expect_ax 128, 246
        dos     3eh
        expect_byte buffer + 127, 'L'
        exit_with 0

fill_record:                            ; 128 bytes of AL at the DTA
        mov     di, record
        mov     cx, 128
        rep     stosb
        ret

write_handle:                           ; 100 bytes of AL through the handle
        call    fill_record
        mov     bx, [handle]
        mov     dx, record
        mov     cx, 100
        dos     40h
        cmp     ax, 100
        je      .ok
        exit_with 245
.ok:
        ret

check_failed:
        dos     4ch

child   db      "FCB_LEAK.COM", 0
tail    db      0, 13
pspfcb  times 16 db 0
param   dw      0, tail, 0, pspfcb, 0, pspfcb, 0
mixf_name db    "MIXF.DAT", 0
mixh_name db    "mixh.dat", 0
leaked_name db  "LEAKED.DAT", 0
mixf:   fcb_blank "MIXF    DAT"
mixh:   fcb_blank "MIXH    DAT"
leaked: fcb_blank "LEAKED  DAT"
handle  dw      0
record  times 128 db 0
buffer  times 300 db 0
        times 128 dw 0
stack_top:
