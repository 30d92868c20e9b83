; Points vector 69h, which the emulator's services use, somewhere else: the run must stop.
        org     100h
        mov     dx, 0
        mov     ax, 2569h
        int     21h
        mov     ax, 4c00h
        int     21h
