; Jumps into memory that belongs to no program: -j must stop the run.
        cpu 8086
        org 100h
        jmp 0xd000:0x0000
