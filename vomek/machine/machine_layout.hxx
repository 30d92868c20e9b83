#pragma once

// Lays down the interrupt vector table, the BIOS data area, the DOS list of lists, the built-in
// 8086 routines and the interrupt stubs in `memory`.
void InitializeMachineLayout();
