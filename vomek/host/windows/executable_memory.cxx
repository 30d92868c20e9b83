#include "host/executable_memory.hxx"

#include <windows.h>

ExecutableMemory::~ExecutableMemory()
{
    if ( writable_ )
        UnmapViewOfFile( writable_ );
    if ( runnable_ )
        UnmapViewOfFile( runnable_ );
}

bool ExecutableMemory::map( size_t size )
{
    // One section of the paging file, seen through a writable view and an executable one.
    HANDLE section = CreateFileMappingW( INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, static_cast<DWORD>( uint64_t( size ) >> 32 ),
                                         static_cast<DWORD>( size ), nullptr );
    if ( nullptr == section )
        return false;
    void * w = MapViewOfFile( section, FILE_MAP_WRITE, 0, 0, size );
    void * x = w ? MapViewOfFile( section, FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, size ) : nullptr;
    CloseHandle( section ); // the views keep the section alive
    if ( nullptr == x )
    {
        if ( w )
            UnmapViewOfFile( w );
        return false;
    }
    writable_ = static_cast<uint8_t *>( w );
    runnable_ = static_cast<uint8_t *>( x );
    size_ = size;
    return true;
}
