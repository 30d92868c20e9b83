; An MZ program with code, data and stack segments tied together by relocations: checks the
; start registers and the relocated segment values, then a checksum over its data.
; Labels count from the start of the file; code and data offsets are taken from their segment's
; start (label - code, label - data).
        cpu 8086
        org 0
%include "ld_check.inc"

HeaderParagraphs equ 3

header:
        db 'MZ'
        dw file_size % 512                      ; bytes in the last block
        dw ( file_size + 511 ) / 512            ; blocks in file
        dw relocation_count
        dw HeaderParagraphs
        dw 0x20                                 ; min extra paragraphs: the stack
        dw 0xffff                               ; max extra paragraphs
        dw stack_paragraph                      ; relative SS
        dw 0x200                                ; SP
        dw 0                                    ; checksum
        dw start - code                         ; IP
        dw 0                                    ; relative CS
        dw relocations - header
        dw 0                                    ; overlay number
relocations:
        dw fix_data - code + 1, 0
        dw fix_stack - code + 1, 0
        dw far_code - data + 2, data_paragraph
        dw data_self - data, data_paragraph
relocation_count equ ( $ - relocations ) / 4
        times HeaderParagraphs * 16 - ( $ - $$ ) db 0

code:
start:
        mov bp, es                              ; the PSP
        lea ax, [bp + 0x10]                     ; the load segment
        mov bx, cs
        expect ax, bx, 1
fix_data:
        mov ax, data_paragraph
        mov bx, ds
        sub ax, bx
        expect ax, 0x10 + data_paragraph, 2
fix_stack:
        mov ax, stack_paragraph
        mov bx, ss
        expect ax, bx, 3
        expect sp, 0x200, 4
        mov ds, [cs:fix_data - code + 1]

        mov ax, cs
        expect [far_code - data + 2], ax, 5
        mov ax, ds
        expect [data_self - data], ax, 6

        mov si, checked - data
        mov cx, checked_len
        xor ax, ax
sum:    add al, [si]
        adc ah, 0
        inc si
        loop sum
        expect ax, checked_sum, 7
        call far [far_code - data]
        expect ax, 0x4242, 8
        hlt

far_target:
        mov ax, 0x4242
        retf

        check_failed_handler

        align 16
data:
data_paragraph equ ( data - code ) / 16
far_code:  dw far_target - code, 0
data_self: dw data_paragraph
checked:   db "relocated data", 0
checked_len equ $ - checked
checked_sum equ 'r'+'e'+'l'+'o'+'c'+'a'+'t'+'e'+'d'+' '+'d'+'a'+'t'+'a'

        align 16
stack_area:
stack_paragraph equ ( stack_area - code ) / 16
file_size equ $ - $$
