#pragma once
// Finds how far a run of bytes that go on the wire unchanged reaches: the sender copies such runs
// whole and only hands the byte after each one to the escaper.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vyk {

class PlainRun
{
public:
    // `plain` marks the byte values that go out unchanged.
    explicit PlainRun( const std::array<bool, 256> & plain );

    // The number of plain bytes at the start of `bytes`.
    std::size_t length( std::span<const std::uint8_t> bytes ) const;

private:
    // Sixteen bytes compared at once (the compiler's vector types: SSE2 on x86-64).
    using Bytes16 = std::uint8_t __attribute__( ( vector_size( 16 ) ) );

    std::array<bool, 256> plain_;
    // From `from` on, one byte at a time.
    std::size_t lengthByTable( std::span<const std::uint8_t> bytes, std::size_t from ) const;
    // Sixteen bytes at a time against the first `Stops` stop vectors.
    template <std::size_t Stops> std::size_t lengthComparing( std::span<const std::uint8_t> bytes ) const;

    // The low seven bits of every byte that is not plain, each filling a vector, repeated to
    // fill all eight places; used only when there are no more than eight of them (the usual
    // escape sets), else the count is 0.
    std::array<Bytes16, 8> stops_{};
    std::size_t stopCount_ = 0;
};

} // namespace vyk
