#pragma once
// Memory for generated code, never writable and executable at once: the same pages are mapped
// twice, once to write and once to run.

#include <cstddef>
#include <cstdint>

class ExecutableMemory
{
public:
    ExecutableMemory() = default;
    ~ExecutableMemory();
    ExecutableMemory( const ExecutableMemory & ) = delete;
    ExecutableMemory & operator=( const ExecutableMemory & ) = delete;

    // Maps `size` bytes; false when the host refuses (the caller then goes without).
    bool map( size_t size );
    bool mapped() const { return nullptr != writable_; }
    uint8_t * writable() const { return writable_; }
    uintptr_t runnable() const { return reinterpret_cast<uintptr_t>( runnable_ ); }
    size_t size() const { return size_; }

private:
    uint8_t * writable_ = nullptr;
    uint8_t * runnable_ = nullptr;
    size_t size_ = 0;
};
