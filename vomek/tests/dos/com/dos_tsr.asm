; Stays resident with 20h paragraphs and exit code 7.
        org     100h
        mov     dx, 20h
        mov     ax, 3107h
        int     21h
