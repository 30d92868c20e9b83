#include "session/sender_handshake.hxx"

#include "text/messages.hxx"

#include <array>

namespace vyk {

namespace {

constexpr int HandshakeRounds = 10;
constexpr int HeadersPerRound = 10;
constexpr std::array<std::uint8_t, 3> SenderAttention = { 'r', 'z', 0x0D };
constexpr HeaderBytes Zero{};

} // namespace

Frame GetReceiverInit( ZmodemLink & link, const SenderWishes & wishes, ReceiverCapabilities & receiver )
{
    for ( int n = 0; n < HeadersPerRound; ++n )
    {
        const Frame frame = link.readHeader();
        const Header & h = link.lastHeader();
        switch ( frame )
        {
        case Frame::ZRQINIT:
            if ( h.f0() == static_cast<std::uint8_t>( Frame::ZCOMMAND ) )
                continue;
            // The other side is a sender too.
            SenderBatchEnd( link );
            return Frame::Error;
        case Frame::ZRINIT:
            receiver.bufferLength = h.bytes[0] | ( h.bytes[1] << 8 );
            receiver.crc32 = wishes.crc32Allowed && ( h.f0() & CANFC32 );
            receiver.escapeAll = ( h.f0() & ESCCTL ) != 0;
            receiver.timeSync = wishes.timeSync && ( h.f1() & TimeSyncOffer );
            link.setCrc32( receiver.crc32 );
            if ( receiver.escapeAll )
                link.escapes().escapeAllControl();
            return Frame::ZRINIT;
        case Frame::ZCHALLENGE:
            link.sendHexHeader( Frame::ZACK, h.bytes );
            continue;
        case Frame::ZCOMMAND:
            link.sendHexHeader( Frame::ZRQINIT, Zero );
            continue;
        case Frame::ZCAN:
        case Frame::CarrierLost:
        case Frame::Timeout:
            return frame;
        default:
            link.sendHexHeader( Frame::ZNAK, Zero );
            continue;
        }
    }
    SenderBatchEnd( link );
    return Frame::Error;
}

Frame SenderHandshake( ZmodemLink & link, const SenderWishes & wishes, ReceiverCapabilities & receiver )
{
    Frame result = Frame::Timeout;
    for ( int round = 0; round < HandshakeRounds && result == Frame::Timeout; ++round )
    {
        link.sendAttention( SenderAttention );
        link.sendHexHeader( Frame::ZRQINIT, Zero );
        result = GetReceiverInit( link, wishes, receiver );
    }
    return result == Frame::Timeout ? Frame::Error : result;
}

void SenderBatchEnd( ZmodemLink & link )
{
    const bool wasAborted = link.aborted();
    link.setAbort( false );
    for ( ;; )
    {
        link.sendHexHeader( Frame::ZFIN, Zero );
        Frame answer = link.readHeader();
        // A receiver that announced itself twice (lrzsz's rz does, unasked and for ZRQINIT)
        // has a ZRINIT still on its way: a second ZFIN for it would cross the receiver's ZFIN
        // and make it drop our "OO".
        for ( int stale = 0; answer == Frame::ZRINIT && stale < 2; ++stale )
            answer = link.readHeader();
        if ( answer == Frame::ZFIN )
        {
            link.put( 'O' );
            link.flush();
            link.put( 'O' );
            link.flush();
            link.pace( 60 );
            break;
        }
        // readHeader reports Esc as ZCAN, which also ends the exchange.
        if ( answer == Frame::ZCAN || answer == Frame::CarrierLost || answer == Frame::Timeout )
            break;
    }
    link.setAbort( wasAborted );
}

} // namespace vyk
