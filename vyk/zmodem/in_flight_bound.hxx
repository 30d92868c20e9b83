#pragma once
// How much the sender lets go without a ZACK on a line that buffers deeply (a TCP link, a modem
// with a large buffer). Streaming freely, every error there costs all that is on its way: the
// receiver reads past it before the resend arrives. After an error the sender bounds what is in
// flight, tighter with each further error, and lets the bound grow again with every window that
// arrives clean, until it streams freely once more. A line without such a buffer never bounds.

#include <cstdint>

namespace vyk {

class InFlightBound
{
public:
    static constexpr std::uint32_t First = 64 * 1024;
    static constexpr std::uint32_t Tightest = 16 * 1024;
    static constexpr std::uint32_t Loosest = 1024 * 1024;

    InFlightBound() = default;
    explicit InFlightBound( bool deepLine ) : deep_( deepLine ) {}

    // A new resend request.
    void error()
    {
        if ( deep_ )
            bytes_ = bytes_ == 0 ? First : bytes_ / 2 < Tightest ? Tightest : bytes_ / 2;
    }

    // A window acknowledged without a resend.
    void clean()
    {
        if ( bytes_ != 0 )
            bytes_ = bytes_ * 2 > Loosest ? 0 : bytes_ * 2;
    }

    // 0: no bound.
    std::uint32_t bytes() const { return bytes_; }

private:
    bool deep_ = false;
    std::uint32_t bytes_ = 0;
};

} // namespace vyk
