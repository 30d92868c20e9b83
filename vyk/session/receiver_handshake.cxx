#include "session/receiver_handshake.hxx"

#include "text/messages.hxx"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace vyk {

namespace {

constexpr HeaderBytes Zero{};
constexpr int MaxTimeouts = 8;
constexpr int ZcomplRepeats = 7;

std::uint32_t FreeSpaceBytes()
{
    std::error_code ec;
    const auto space = std::filesystem::space( ".", ec );
    return ec ? 0 : static_cast<std::uint32_t>( std::min<std::uintmax_t>( space.available, 0xFFFFFFFFu ) );
}

enum class Handled
{
    ReadAgain,
    SendAgain,
    Done
};

void AnswerCommand( ZmodemLink & link, const ReceiverWishes & wishes, ReceiverBatch & batch )
{
    // A command from the sender is never run: it only learns that it completed.
    for ( int i = 0; i < ZcomplRepeats; ++i )
    {
        link.sendHexHeader( Frame::ZCOMPL, Zero );
        if ( i + 1 == ZcomplRepeats )
            break;
        const Frame f = link.readHeader();
        if ( f == Frame::ZFIN || f == Frame::CarrierLost )
            break;
    }
    ReceiverBatchEnd( link, wishes, batch );
}

} // namespace

Frame WaitForFile( ZmodemLink & link, const ReceiverWishes & wishes, ReceiverBatch & batch )
{
    batch.attention.fill( 0 );
    int retries = static_cast<int>( wishes.timeoutSeconds / 10 );
    int timeouts = 0;
    std::array<std::uint8_t, ZmodemLink::LargestSubpacket> data{};

    while ( retries > 0 && timeouts < MaxTimeouts )
    {
        if ( !link.carrierPresent() )
            return Frame::CarrierLost;
        HeaderBytes announce = Zero;
        if ( batch.waitHeader == Frame::ZRINIT )
            announce = FlagBytes( static_cast<std::uint8_t>( CANFDX | CANOVIO | CANBRK | ( wishes.crc32Allowed ? CANFC32 : 0 ) ),
                                  wishes.timeSync ? TimeSyncOffer : 0 );
        link.sendHexHeader( batch.waitHeader, announce );
        batch.waitHeader = Frame::ZRINIT;

        bool readAgain = true;
        while ( readAgain )
        {
            const Frame frame = link.readHeader();
            readAgain = false;
            switch ( frame )
            {
            case Frame::ZRINIT:
                link.events().status( msg::ZmodemEcho, true );
                link.sendCancel();
                return Frame::Error;
            case Frame::ZSINIT:
            {
                const SubpacketRead r = link.readData( std::span<std::uint8_t>( batch.attention.data(), 32 ) );
                if ( r.status == SubpacketStatus::Cancelled || r.status == SubpacketStatus::CarrierLost )
                {
                    batch.attention.fill( 0 );
                    return r.status == SubpacketStatus::Cancelled ? Frame::ZCAN : Frame::CarrierLost;
                }
                if ( r.endsWith( ZCRCW ) )
                {
                    std::fill( batch.attention.begin() + static_cast<std::ptrdiff_t>( r.length ), batch.attention.end(), 0 );
                    link.sendHexHeader( Frame::ZACK, Zero );
                }
                else
                {
                    batch.attention.fill( 0 );
                    link.sendHexHeader( Frame::ZNAK, Zero );
                }
                readAgain = true;
                break;
            }
            case Frame::ZCOMPL:
                readAgain = true;
                break;
            case Frame::ZFILE:
            {
                batch.waitHeader = Frame::ZRINIT;
                const SubpacketRead r = link.readData( data );
                if ( r.status == SubpacketStatus::Cancelled )
                    return Frame::ZCAN;
                if ( r.status == SubpacketStatus::CarrierLost )
                    return Frame::CarrierLost;
                if ( r.endsWith( ZCRCW ) )
                {
                    batch.fileInfo.assign( data.begin(), data.begin() + static_cast<std::ptrdiff_t>( r.length ) );
                    return Frame::ZFILE;
                }
                link.sendHexHeader( Frame::ZNAK, Zero );
                readAgain = true;
                break;
            }
            case Frame::ZFIN:
                if ( batch.filesReceived == 0 )
                    link.events().status( msg::EmptyBatchReceiving, true );
                if ( ReceiverBatchEnd( link, wishes, batch ) )
                    return Frame::ZCOMPL;
                break;
            case Frame::ZCAN:
            case Frame::CarrierLost:
                return frame;
            case Frame::ZFREECNT:
                link.sendHexHeader( Frame::ZACK, PositionBytes( FreeSpaceBytes() ) );
                readAgain = true;
                break;
            case Frame::ZCOMMAND:
            {
                const SubpacketRead r = link.readData( data );
                if ( r.status == SubpacketStatus::Cancelled )
                    return Frame::ZCAN;
                if ( r.status == SubpacketStatus::CarrierLost )
                    return Frame::CarrierLost;
                if ( r.endsWith( ZCRCW ) )
                {
                    AnswerCommand( link, wishes, batch );
                    return Frame::ZCOMPL;
                }
                link.sendHexHeader( Frame::ZNAK, Zero );
                readAgain = true;
                break;
            }
            case Frame::Timeout:
                ++timeouts;
                if ( timeouts == 1 )
                    link.events().status( msg::Timeout, false );
                else
                {
                    const std::string text = "Timeout #" + std::to_string( retries );
                    link.events().status( TextPair{ text, text }, false );
                }
                break;
            default:
                break;
            }
        }
        --retries;
    }
    return Frame::Error;
}

bool ReceiverBatchEnd( ZmodemLink & link, const ReceiverWishes & wishes, ReceiverBatch & batch )
{
    const bool wasAborted = link.aborted();
    link.setAbort( false );
    bool normalEnd = true;
    Frame stop = Frame::Error;
    if ( wasAborted )
    {
        link.drain();
        do
        {
            link.sendAttention( batch.attention );
            link.sendHexHeader( Frame::ZABORT, Zero );
            stop = link.readHeader();
        } while ( static_cast<int>( stop ) >= 0 && stop != Frame::ZFIN && stop != Frame::ZCAN && link.carrierPresent() );
    }
    if ( link.carrierPresent() && stop != Frame::ZCAN )
    {
        int n = 4;
        int secondZfins = 0;
        bool sendZfin = true;
        while ( n > 0 )
        {
            if ( sendZfin )
                link.sendHexHeader( Frame::ZFIN, Zero );
            sendZfin = true;
            LineByte b = link.readByte( 8 );
            if ( !b.isByte() )
            {
                n = 0;
                continue;
            }
            if ( b.value == 'O' )
            {
                b = link.readByte( 2 );
                if ( b.isByte() && b.value == 'O' )
                    n = 0;
                else
                {
                    n = 4;
                    sendZfin = false;
                }
            }
            else if ( b.value == ZPAD )
            {
                if ( wishes.secondZfin && !wasAborted )
                {
                    link.unget( ZPAD );
                    if ( link.readHeader() == Frame::ZFIN )
                    {
                        if ( ++secondZfins == 2 )
                        {
                            link.put( 'O' );
                            link.flush();
                            link.put( 'O' );
                            link.flush();
                            n = 0;
                            normalEnd = false;
                        }
                        else
                            --n;
                    }
                }
            }
            else
            {
                while ( link.peek() )
                {
                    const LineByte skipped = link.readByte( 1 );
                    if ( !skipped.isByte() || skipped.value == 'O' )
                    {
                        if ( skipped.isByte() )
                            link.unget( 'O' );
                        break;
                    }
                }
                --n;
            }
        }
    }
    link.setAbort( wasAborted );
    return normalEnd;
}

} // namespace vyk
