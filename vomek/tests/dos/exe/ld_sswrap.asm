; A stack segment so far above the image that the start SS would wrap past FFFFh.
%include "ld_tiny_exe.inc"
        tiny_exe 0x10, 0xffff, 0xfff0, 0x100
