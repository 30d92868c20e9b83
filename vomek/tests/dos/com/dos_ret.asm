; Ends the way small .COM programs often do: a RET to the INT 20h at the start of its PSP.
        org     100h
        ret
