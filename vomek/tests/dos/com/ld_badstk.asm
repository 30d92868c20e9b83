; Moves its stack into video memory with interrupts enabled: -j must stop the run.
        cpu 8086
        org 100h
        sti
        mov ax, 0xb800
        mov ss, ax
        mov sp, 0x100
        nop
        nop
        hlt
