/*
 * Maps one memory file twice, so that code written through the writable view runs through the
 * other and neither view is both writable and executable.
 */
#include "host/executable_memory.hxx"

#include <sys/mman.h>
#include <unistd.h>

ExecutableMemory::~ExecutableMemory()
{
    if ( writable_ )
        munmap( writable_, size_ );
    if ( runnable_ )
        munmap( runnable_, size_ );
}

bool ExecutableMemory::map( size_t size )
{
    int fd = memfd_create( "vomek-code", MFD_CLOEXEC );
    if ( fd < 0 )
        return false;
    bool ok = 0 == ftruncate( fd, static_cast<off_t>( size ) );
    void * w = ok ? mmap( nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0 ) : MAP_FAILED;
    void * x = MAP_FAILED != w ? mmap( nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0 ) : MAP_FAILED;
    // The mappings keep the memory alive without the descriptor.
    close( fd );
    // A failure in an earlier step also leaves x as MAP_FAILED, so this one test covers them all.
    if ( MAP_FAILED == x )
    {
        if ( MAP_FAILED != w )
            munmap( w, size );
        return false;
    }
    writable_ = static_cast<uint8_t *>( w );
    runnable_ = static_cast<uint8_t *>( x );
    size_ = size;
    return true;
}
