#pragma once
// A program file opened for loading: bounded reads at given offsets, so a header that lies
// about the file can only make a read fail, never overrun.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class ExecutableFile
{
public:
    explicit ExecutableFile( const char * path );
    ~ExecutableFile();
    ExecutableFile( const ExecutableFile & ) = delete;
    ExecutableFile & operator=( const ExecutableFile & ) = delete;

    bool IsOpen() const { return nullptr != fp; }
    const char * Name() const { return name.c_str(); } // as the loader was given it, for messages
    int OpenError() const { return openError; }
    uint64_t Size() const { return size; }

    // Reads exactly `length` bytes at `offset`; false if the file has fewer.
    bool ReadAt( uint64_t offset, void * dest, size_t length );
    // errno of the last failed read, or 0 when it failed for lack of bytes.
    int ReadError() const { return readError; }

private:
    std::string name;
    FILE * fp = nullptr;
    uint64_t size = 0;
    int openError = 0;
    int readError = 0;
};

// Reads the whole file as a .COM image to dest; false (traced) when it is larger than a .COM
// program may be or can't be read.
bool ReadComImage( ExecutableFile & file, uint8_t * dest );

// Whether to load the file as a .COM image: only a name ending in .com can be one, and not when
// it starts with MZ (then it is an .EXE in disguise).
bool IsBinaryCOM( const char * app, ExecutableFile & file );
