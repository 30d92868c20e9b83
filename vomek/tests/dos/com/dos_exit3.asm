; Ends with exit code 3: vomek must end with it too.
        org     100h
        mov     ax, 4c03h
        int     21h
