#pragma once
// DOS error codes returned in AX with CF = 1.

#include <cstdint>

enum class DosError : uint16_t
{
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    MemoryControlBlocksDestroyed = 7,
    InsufficientMemory = 8,
    InvalidAccessCode = 12,
    InvalidDrive = 15,
    NoMoreFiles = 18,
    NetworkRequestNotSupported = 50,
    FileExists = 80,
};

// CF = 1 and AX = the code.
void SetDosError( DosError error );
// CF = 0.
void SetDosSuccess();
