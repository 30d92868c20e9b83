#include "screen/terminal_display.hxx"

namespace vyk {

TerminalScreen::TerminalScreen( ControllingTerminal & terminal ) : terminal_( terminal ) { terminal_.enterScreen(); }

void TerminalScreen::present() { terminal_.show( frame() ); }

std::optional<Key> TerminalKeys::nextKey()
{
    if ( keys_.empty() )
    {
        const auto now = std::chrono::steady_clock::now();
        if ( now - lastRead_ < std::chrono::milliseconds( 1 ) )
            return std::nullopt;
        lastRead_ = now;
        for ( const Key & k : DecodeKeys( terminal_.readKeys() ) )
            keys_.push_back( k );
        if ( keys_.empty() )
            return std::nullopt;
    }
    const Key k = keys_.front();
    keys_.pop_front();
    return k;
}

} // namespace vyk
