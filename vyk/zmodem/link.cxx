#include "zmodem/link.hxx"

#include "text/messages.hxx"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vyk {

namespace {

constexpr std::uint32_t PeekChatTicks = 30;
constexpr std::uint32_t PeekCheckTicks = 36;
constexpr std::uint32_t CancelCtsTicks = 270;

constexpr char HexDigits[] = "0123456789abcdef";

// Bytes that the binary reader passes on as they are: not ZDLE, and not the XON/XOFF it drops.
constexpr std::array<bool, 256> PlainOnTheWire = [] {
    std::array<bool, 256> plain{};
    plain.fill( true );
    plain[ZDLE] = plain[XON] = plain[XOFF] = false;
    return plain;
}();

// The data byte of an escape that stands for one, or nothing for the escapes that end a frame,
// cancel or are not allowed.
std::optional<std::uint8_t> EscapedData( std::uint8_t c )
{
    if ( c == ZRUB0 )
        return 0x7F;
    if ( c == ZRUB1 )
        return 0xFF;
    if ( ( c & 0x60 ) == 0x40 )
        return static_cast<std::uint8_t>( c ^ 0x40 );
    return std::nullopt;
}

int HexValue( std::uint8_t c )
{
    if ( c >= '0' && c <= '9' )
        return c - '0';
    if ( c >= 'a' && c <= 'f' )
        return c - 'a' + 10;
    return -1;
}

// How a header read ends when the line gave no byte.
Frame FrameForMissingByte( LineStatus status )
{
    switch ( status )
    {
    case LineStatus::Timeout:
        return Frame::Timeout;
    case LineStatus::CarrierLost:
        return Frame::CarrierLost;
    default:
        return Frame::ZCAN;
    }
}

} // namespace

ZmodemLink::ZmodemLink( SerialLine & line, TickClock & clock, LinkEvents & events, const LinkOptions & options )
    : line_( line ), clock_( clock ), events_( events ), options_( options )
{
}

void ZmodemLink::resetForFile()
{
    outFill_ = 0;
    errors_ = 0;
    flowStops_ = 0;
}

void ZmodemLink::activateChat()
{
    chatActive_ = true;
    escapes_.clearHighHalf();
}

bool ZmodemLink::keyboardAbort()
{
    if ( !abort_ && events_.serviceKeyboard() )
        abort_ = true;
    return abort_;
}

bool ZmodemLink::carrierPresent() { return options_.ignoreCarrier || line_.carrier(); }

LineByte ZmodemLink::lineResult( LineStatus status )
{
    if ( status == LineStatus::CarrierLost )
        events_.status( msg::CarrierLost, true );
    return { status, 0 };
}

// ---- reading bytes -------------------------------------------------------------------------

void ZmodemLink::followBufferLevel()
{
    if ( !rtsLowered_ && line_.aboveHighWater() )
    {
        line_.setRts( false );
        rtsLowered_ = true;
    }
    else if ( rtsLowered_ && line_.belowLowWater() )
    {
        line_.setRts( true );
        rtsLowered_ = false;
    }
}

LineByte ZmodemLink::readByte( std::uint32_t ticks )
{
    if ( literal1F_ )
    {
        literal1F_ = false;
        return chatActive_ ? chatDecode( ticks ) : LineByte{ LineStatus::Byte, ChatEscape };
    }
    std::optional<TickWait> wait; // started once the buffer has run dry
    for ( ;; )
    {
        if ( auto b = line_.receiveByte() )
        {
            if ( *b == ChatEscape && chatActive_ )
                return chatDecode( ticks );
            if ( *b == XON || *b == XOFF )
                continue;
            if ( !wait && options_.rtsHandling )
                followBufferLevel();
            return { LineStatus::Byte, *b };
        }
        if ( !wait )
        {
            if ( rtsLowered_ )
            {
                line_.setRts( true );
                rtsLowered_ = false;
            }
            wait.emplace( clock_, ticks );
        }
        if ( !carrierPresent() )
            return lineResult( LineStatus::CarrierLost );
        if ( keyboardAbort() )
            return { LineStatus::Aborted, 0 };
        line_.releaseTimeSlice();
        if ( wait->expired() )
            return { LineStatus::Timeout, 0 };
    }
}

// A byte exactly as it arrives (no XON/XOFF filter, no chat): the chat decoder's reads.
LineByte ZmodemLink::waitRaw( std::uint32_t ticks )
{
    TickWait wait( clock_, ticks );
    for ( ;; )
    {
        if ( auto b = line_.receiveByte() )
            return { LineStatus::Byte, *b };
        if ( !carrierPresent() )
            return lineResult( LineStatus::CarrierLost );
        line_.releaseTimeSlice();
        if ( wait.expired() )
            return { LineStatus::Timeout, 0 };
    }
}

// After a 1Fh with chat active: 1Fh 1Fh is one data byte 1Fh; 1Fh c (c XOR FFh) is a chat
// character; anything else is data and the 1Fh is lost.
LineByte ZmodemLink::chatDecode( std::uint32_t ticks )
{
    for ( ;; )
    {
        const LineByte first = waitRaw( ticks );
        if ( !first.isByte() || first.value == ChatEscape )
            return first;
        const LineByte check = waitRaw( ticks );
        if ( !check.isByte() || check.value != static_cast<std::uint8_t>( first.value ^ 0xFF ) )
            return check;
        events_.chatCharacter( first.value );
        const LineByte next = waitRaw( ticks );
        if ( !next.isByte() || next.value != ChatEscape )
            return next;
    }
}

bool ZmodemLink::peek()
{
    while ( !literal1F_ )
    {
        const auto b = line_.peekByte();
        if ( !b )
            return false;
        if ( *b != ChatEscape || !chatActive_ )
            return true;
        line_.receiveByte();
        TickWait wait( clock_, PeekChatTicks );
        std::optional<std::uint8_t> next;
        while ( !( next = line_.peekByte() ) )
        {
            if ( !carrierPresent() || wait.expired() )
                return false;
            line_.releaseTimeSlice();
        }
        if ( *next == ChatEscape )
        {
            literal1F_ = true;
            break;
        }
        const LineByte character = waitRaw( PeekCheckTicks );
        if ( !character.isByte() )
            return false;
        const LineByte check = waitRaw( PeekCheckTicks );
        if ( !check.isByte() )
            return false;
        if ( check.value == static_cast<std::uint8_t>( character.value ^ 0xFF ) )
            events_.chatCharacter( character.value );
    }
    return true;
}

bool ZmodemLink::dropWaitingFlowControl()
{
    while ( peek() )
    {
        const std::optional<std::uint8_t> b = line_.peekByte();
        if ( literal1F_ || !b || ( *b != XON && *b != XOFF ) )
            return true;
        line_.receiveByte();
    }
    return false;
}

void ZmodemLink::drain()
{
    while ( !abort_ && peek() )
        readByte( 0 );
}

// ---- writing bytes -------------------------------------------------------------------------

// Output is handed to the line in blocks: a full buffer flushes, and so do the ends of headers
// and subpackets. The bytes on the wire are the same as with a flush per byte; only the number
// of system calls differs.
void ZmodemLink::put( std::uint8_t byte )
{
    if ( outFill_ == out_.size() )
        flush();
    if ( outFill_ < out_.size() )
        out_[outFill_++] = byte;
}

void ZmodemLink::flush()
{
    if ( outFill_ == 0 )
        return;
    if ( options_.ctsFlowControl && !line_.cts() )
    {
        // Already aborting (the cancel sequence, the batch end): a short wait only.
        const bool aborting = abort_;
        TickWait wait( clock_, aborting ? 20 : options_.timeoutSeconds * 18 );
        bool came = false;
        while ( !came )
        {
            if ( ( !aborting && keyboardAbort() ) || !carrierPresent() )
                return;
            if ( wait.expired() )
            {
                abort_ = true;
                outFill_ = 0;
                return;
            }
            line_.waitForCts();
            came = line_.cts();
        }
        ++flowStops_;
    }
    line_.sendBlock( std::span<const std::uint8_t>( out_.data(), outFill_ ) );
    outFill_ = 0;
}

void ZmodemLink::sendNow( std::uint8_t byte ) { line_.sendBlock( std::span<const std::uint8_t>( &byte, 1 ) ); }

std::size_t ZmodemLink::escapeInto( std::uint8_t byte, std::uint8_t * to )
{
    if ( escapes_.escapes( byte ) || ( ( lastSent_ & 0x7F ) == '@' && ( byte & 0x7F ) == 0x0D ) )
    {
        lastSent_ = static_cast<std::uint8_t>( byte ^ 0x40 );
        to[0] = ZDLE;
        to[1] = lastSent_;
        return 2;
    }
    lastSent_ = byte;
    to[0] = byte;
    if ( byte == ChatEscape && chatActive_ )
    {
        to[1] = byte;
        return 2;
    }
    return 1;
}

void ZmodemLink::escapeAndPut( std::uint8_t byte )
{
    std::array<std::uint8_t, 2> encoded{};
    for ( std::size_t i = 0, n = escapeInto( byte, encoded.data() ); i < n; ++i )
        put( encoded[i] );
}

void ZmodemLink::escapeAndPutAll( std::span<const std::uint8_t> bytes, const PlainRun & plain )
{
    if ( out_.size() - outFill_ < 2 * bytes.size() )
    {
        for ( std::uint8_t b : bytes )
            escapeAndPut( b );
        return;
    }
    std::uint8_t * const first = out_.data() + outFill_;
    std::uint8_t * to = first;
    for ( std::size_t i = 0; i < bytes.size(); )
    {
        const std::size_t run = plain.length( bytes.subspan( i ) );
        std::memcpy( to, bytes.data() + i, run );
        to += run;
        i += run;
        if ( i == bytes.size() )
            break;
        // The last byte sent decides whether a CR is escaped.
        if ( to != first )
            lastSent_ = to[-1];
        to += escapeInto( bytes[i++], to );
    }
    if ( to != first )
        lastSent_ = to[-1];
    outFill_ += static_cast<std::size_t>( to - first );
}

void ZmodemLink::putHex( std::uint8_t byte )
{
    put( static_cast<std::uint8_t>( HexDigits[byte >> 4] ) );
    put( static_cast<std::uint8_t>( HexDigits[byte & 0x0F] ) );
}

void ZmodemLink::pause( std::uint32_t ms )
{
    for ( std::uint32_t changes = PauseTicks( ms ); changes > 0; --changes )
        clock_.sleepTick();
}

void ZmodemLink::pace( std::uint32_t ms )
{
    if ( !line_.buffersForPeer() )
        pause( ms );
}

bool ZmodemLink::sendChatCharacter( std::uint8_t character )
{
    if ( !chatActive_ || out_.size() - outFill_ < 3 )
        return false;
    put( ChatEscape );
    put( character );
    put( static_cast<std::uint8_t>( character ^ 0xFF ) );
    flush();
    return true;
}

void ZmodemLink::sendAttention( std::span<const std::uint8_t> attention )
{
    constexpr std::uint8_t SendBreak = 0xDD;
    constexpr std::uint8_t PauseOneSecond = 0xDE;
    for ( std::size_t i = 0; i < attention.size() && i < 32 && attention[i] != 0; ++i )
    {
        if ( !carrierPresent() )
            return;
        if ( attention[i] == SendBreak )
            line_.sendBreak();
        else if ( attention[i] == PauseOneSecond )
            pause( 1000 );
        else
        {
            put( attention[i] );
            flush();
        }
    }
}

void ZmodemLink::sendCancel()
{
    outFill_ = 0;
    if ( options_.ctsFlowControl && !line_.cts() )
    {
        TickWait wait( clock_, CancelCtsTicks );
        while ( !line_.cts() && !wait.expired() )
            line_.waitForCts();
    }
    if ( !options_.ctsFlowControl || line_.cts() )
        sendNow( XON );
    drain();
    if ( !carrierPresent() )
        return;
    for ( int i = 0; i < 18; ++i )
    {
        if ( options_.ctsFlowControl && !line_.cts() )
            return;
        if ( i < 8 )
        {
            sendNow( CAN );
            clock_.sleepTick();
        }
        else
            sendNow( 0x08 );
    }
}

// ---- headers -------------------------------------------------------------------------------

void ZmodemLink::sendHexHeader( Frame type, const HeaderBytes & bytes )
{
    put( ZPAD );
    put( ZPAD );
    put( ZDLE );
    put( ZHEX );
    Crc16 crc;
    const auto typeByte = static_cast<std::uint8_t>( type );
    putHex( typeByte );
    crc.update( typeByte );
    for ( std::uint8_t b : bytes )
    {
        putHex( b );
        crc.update( b );
    }
    putHex( static_cast<std::uint8_t>( crc.value() >> 8 ) );
    putHex( static_cast<std::uint8_t>( crc.value() ) );
    put( 0x0D );
    put( 0x8A );
    flush();
    if ( type != Frame::ZFIN && type != Frame::ZACK )
    {
        put( XON );
        flush();
    }
}

void ZmodemLink::sendBinaryHeader( Frame type, const HeaderBytes & bytes )
{
    put( ZPAD );
    put( ZDLE );
    put( crc32_ ? ZBIN32 : ZBIN );
    const auto typeByte = static_cast<std::uint8_t>( type );
    escapeAndPut( typeByte );
    for ( std::uint8_t b : bytes )
        escapeAndPut( b );
    if ( crc32_ )
    {
        Crc32 crc;
        crc.update( typeByte );
        crc.update( bytes );
        for ( std::uint32_t v = crc.value(), i = 0; i < 4; ++i, v >>= 8 )
            escapeAndPut( static_cast<std::uint8_t>( v ) );
    }
    else
    {
        Crc16 crc;
        crc.update( typeByte );
        crc.update( bytes );
        escapeAndPut( static_cast<std::uint8_t>( crc.value() >> 8 ) );
        escapeAndPut( static_cast<std::uint8_t>( crc.value() ) );
    }
    flush();
    if ( type != Frame::ZDATA )
        pace( 100 );
}

bool ZmodemLink::sendData( std::span<const std::uint8_t> data, std::uint8_t endCode )
{
    Crc16 crc16;
    Crc32 crc32;
    // Bytes that go out as they are: no escape, no CR (which "@" before it would turn into an
    // escape) and no chat escape.
    std::array<bool, 256> plainBytes{};
    for ( unsigned c = 0; c < 256; ++c )
        plainBytes[c] = !escapes_.escapes( static_cast<std::uint8_t>( c ) ) && ( c & 0x7F ) != 0x0D && c != ChatEscape;
    const PlainRun plain( plainBytes );
    if ( !chatActive_ && !data.empty() )
    {
        // Without chat the keyboard can only abort, and an abort discards what is buffered: one
        // look after the first byte does what a look every 32 bytes would.
        escapeAndPut( data[0] );
        if ( keyboardAbort() )
            return false;
        escapeAndPutAll( data.subspan( 1 ), plain );
    }
    for ( std::size_t start = 0; chatActive_ && start < data.size(); start += 32 )
    {
        // A chat character typed now goes out right after the chunk's first byte; the peek
        // shows chat characters from the other side.
        const std::size_t end = std::min( data.size(), start + 32 );
        escapeAndPut( data[start] );
        keyboardAbort();
        peek();
        if ( abort_ )
            return false;
        escapeAndPutAll( data.subspan( start + 1, end - start - 1 ), plain );
    }
    if ( crc32_ )
    {
        crc32.update( data );
        crc32.update( endCode );
    }
    else
    {
        crc16.update( data );
        crc16.update( endCode );
    }
    put( ZDLE );
    put( endCode );
    if ( crc32_ )
        for ( std::uint32_t v = crc32.value(), i = 0; i < 4; ++i, v >>= 8 )
            escapeAndPut( static_cast<std::uint8_t>( v ) );
    else
    {
        escapeAndPut( static_cast<std::uint8_t>( crc16.value() >> 8 ) );
        escapeAndPut( static_cast<std::uint8_t>( crc16.value() ) );
    }
    // A subpacket that the sender follows at once with the next one need not leave on its own
    // where the line buffers for the other side: a few of them make one write.
    const bool followedAtOnce = endCode == ZCRCG && line_.buffersForPeer();
    if ( !followedAtOnce || outFill_ >= GatheredOutput )
        flush();
    if ( endCode == ZCRCW )
    {
        put( XON );
        flush();
        pace( 100 );
    }
    return true;
}

Frame ZmodemLink::readHeader( std::uint32_t firstTicks )
{
    // Garbage allowed before a header: half a second's worth of bytes at the line speed.
    const std::uint32_t speed = options_.lineSpeed ? options_.lineSpeed : 19200;
    int garbage = speed >= 32768 ? 16383 : static_cast<int>( speed / 2 );
    int cancels = 5;

    enum class Step
    {
        Start,
        Cancel,
        Pad,
        Garbage,
        Form
    };
    Step step = Step::Start;
    LineByte b;
    for ( ;; )
    {
        switch ( step )
        {
        case Step::Start:
            if ( keyboardAbort() )
                return Frame::ZCAN;
            header_.form = HeaderForm::None;
            header_.type = Frame::Error;
            b = readByte( firstTicks );
            if ( !b.isByte() )
                return FrameForMissingByte( b.status );
            step = b.value == CAN ? Step::Cancel : b.value == ZPAD ? Step::Pad : Step::Garbage;
            break;

        case Step::Cancel:
            if ( --cancels < 0 )
                return Frame::ZCAN;
            b = readByte( 2 );
            if ( b.status == LineStatus::Timeout )
                step = Step::Start;
            else if ( b.status == LineStatus::CarrierLost )
                return Frame::CarrierLost;
            else if ( b.status == LineStatus::Aborted )
                return Frame::ZCAN;
            else if ( b.value == ZCRCW )
                return Frame::Error;
            else if ( b.value == CAN )
            {
                if ( --cancels < 0 )
                    return Frame::ZCAN;
                step = Step::Start;
            }
            else
                step = Step::Garbage;
            break;

        case Step::Pad:
            cancels = 5;
            do
                b = readByte( DefaultReadTicks );
            while ( b.isByte() && b.value == ZPAD );
            if ( !b.isByte() )
                return FrameForMissingByte( b.status );
            step = b.value == ZDLE ? Step::Form : Step::Garbage;
            break;

        case Step::Garbage:
            if ( --garbage < 0 )
            {
                ++errors_;
                events_.status( msg::HeaderError, false );
                return Frame::Error;
            }
            cancels = 5;
            step = Step::Start;
            break;

        case Step::Form:
            b = readByte( DefaultReadTicks );
            if ( !b.isByte() )
                return FrameForMissingByte( b.status );
            if ( b.value == ZBIN32 )
                return readBinaryHeader( true );
            if ( b.value == ZBIN )
                return readBinaryHeader( false );
            if ( b.value == ZHEX )
                return readHexHeader();
            step = b.value == CAN ? Step::Cancel : Step::Garbage;
            break;
        }
    }
}

Frame ZmodemLink::readHexHeader()
{
    std::array<std::uint8_t, 7> values{};
    Crc16 crc;
    for ( std::uint8_t & value : values )
    {
        int digits[2];
        for ( int & digit : digits )
        {
            const LineByte b = readByte( DefaultReadTicks );
            if ( !b.isByte() )
                return FrameForMissingByte( b.status );
            digit = HexValue( b.value & 0x7F );
            if ( digit < 0 )
                return Frame::Error;
        }
        value = static_cast<std::uint8_t>( digits[0] << 4 | digits[1] );
        crc.update( value );
    }
    if ( crc.value() != 0 )
    {
        ++errors_;
        return Frame::Error;
    }
    header_.form = HeaderForm::Hex;
    header_.type = static_cast<Frame>( values[0] );
    std::copy( values.begin() + 1, values.begin() + 5, header_.bytes.begin() );

    LineByte end = readByte( DefaultReadTicks );
    if ( end.isByte() && ( end.value & 0x7F ) == 0x0D )
        end = readByte( DefaultReadTicks );
    if ( end.status == LineStatus::Timeout )
        return Frame::Timeout;
    if ( end.status == LineStatus::CarrierLost )
        return Frame::CarrierLost;
    return header_.type;
}

ZmodemLink::BinaryByte ZmodemLink::readBinaryByte()
{
    auto fromLine = []( const LineByte & b ) {
        switch ( b.status )
        {
        case LineStatus::Timeout:
            return BinaryByte{ Unit::Timeout, 0 };
        case LineStatus::CarrierLost:
            return BinaryByte{ Unit::CarrierLost, 0 };
        case LineStatus::Aborted:
            return BinaryByte{ Unit::Aborted, 0 };
        case LineStatus::Byte:
            break;
        }
        return BinaryByte{ Unit::Data, b.value };
    };
    LineByte b = readByte( DefaultReadTicks );
    if ( !b.isByte() || b.value != ZDLE )
        return fromLine( b );
    b = readByte( DefaultReadTicks );
    for ( int more = 0; more < 3 && b.isByte() && b.value == CAN; ++more )
        b = readByte( DefaultReadTicks );
    if ( !b.isByte() )
        return fromLine( b );
    switch ( b.value )
    {
    case CAN:
        return { Unit::Cancel, 0 };
    case ZCRCE:
    case ZCRCG:
    case ZCRCQ:
    case ZCRCW:
        return { Unit::FrameEnd, b.value };
    default:
        break;
    }
    if ( const std::optional<std::uint8_t> data = EscapedData( b.value ) )
        return { Unit::Data, *data };
    return { Unit::BadEscape, b.value };
}

Frame ZmodemLink::readBinaryHeader( bool withCrc32 )
{
    std::array<std::uint8_t, 9> values{};
    const std::size_t count = withCrc32 ? 9 : 7;
    for ( std::size_t i = 0; i < count; ++i )
    {
        const BinaryByte b = readBinaryByte();
        switch ( b.kind )
        {
        case Unit::Data:
            values[i] = b.value;
            continue;
        case Unit::Cancel:
            events_.status( msg::SenderCancelled, true );
            return Frame::ZCAN;
        case Unit::Aborted:
            return Frame::ZCAN;
        case Unit::Timeout:
            return Frame::Timeout;
        case Unit::CarrierLost:
            return Frame::CarrierLost;
        case Unit::FrameEnd:
        case Unit::BadEscape:
            return Frame::Error;
        }
    }
    bool good;
    if ( withCrc32 )
    {
        Crc32 crc;
        crc.update( std::span<const std::uint8_t>( values.data(), 9 ) );
        good = crc.reg() == Crc32::GoodResidue;
    }
    else
    {
        Crc16 crc;
        crc.update( std::span<const std::uint8_t>( values.data(), 7 ) );
        good = crc.value() == 0;
    }
    if ( !good )
    {
        ++errors_;
        return Frame::Error;
    }
    header_.form = withCrc32 ? HeaderForm::Binary32 : HeaderForm::Binary16;
    header_.type = static_cast<Frame>( values[0] );
    std::copy( values.begin() + 1, values.begin() + 5, header_.bytes.begin() );
    return header_.type;
}

// ---- data subpackets -----------------------------------------------------------------------

SubpacketRead ZmodemLink::readData( std::span<std::uint8_t> buffer )
{
    const bool withCrc32 = header_.form == HeaderForm::Binary32;
    Crc16 crc16;
    Crc32 crc32;
    std::size_t count = 0;
    const auto takeWaitingData = [&] {
        // Plain bytes and whole data escapes are decoded straight from the receive buffer; the
        // byte reader takes what is left (frame ends, XON/XOFF, CAN, an escape cut off by the
        // buffer's end). With chat the keyboard is served every 32 bytes, so that case stays on
        // the byte-by-byte path.
        if ( literal1F_ || chatActive_ )
            return;
        static const PlainRun s_plainRun( PlainOnTheWire );
        const std::span<const std::uint8_t> w = line_.waiting();
        // Locals, so that the stores into `buffer` do not make the compiler reload the bounds.
        const std::uint8_t * const in = w.data();
        const std::size_t inSize = w.size();
        std::uint8_t * const out = buffer.data();
        const std::size_t from = count;
        std::size_t n = 0;
        std::size_t k = count;
        while ( n < inSize && k < buffer.size() )
        {
            const std::size_t run = s_plainRun.length( { in + n, std::min( inSize - n, buffer.size() - k ) } );
            std::memcpy( out + k, in + n, run );
            n += run;
            k += run;
            if ( n == inSize || k == buffer.size() || in[n] != ZDLE || n + 1 == inSize )
                break;
            const std::optional<std::uint8_t> data = EscapedData( in[n + 1] );
            if ( !data )
                break;
            out[k++] = *data;
            n += 2;
        }
        count = k;
        if ( n == 0 )
            return;
        const auto decoded = std::span<const std::uint8_t>( out + from, count - from );
        if ( withCrc32 )
            crc32.update( decoded );
        else
            crc16.update( decoded );
        line_.consume( n );
        if ( options_.rtsHandling )
            followBufferLevel();
    };
    takeWaitingData();
    BinaryByte b = readBinaryByte();
    while ( b.kind == Unit::Data && !abort_ )
    {
        if ( count % 32 == 0 && chatActive_ )
            keyboardAbort();
        if ( count >= buffer.size() )
        {
            events_.status( msg::PacketTooLong, true );
            return { SubpacketStatus::Error, 0, count };
        }
        buffer[count++] = b.value;
        if ( withCrc32 )
            crc32.update( b.value );
        else
            crc16.update( b.value );
        takeWaitingData();
        b = readBinaryByte();
    }
    if ( keyboardAbort() )
        return { SubpacketStatus::Cancelled, 0, count };
    if ( b.kind == Unit::FrameEnd )
    {
        const std::uint8_t endCode = b.value;
        if ( withCrc32 )
            crc32.update( endCode );
        else
            crc16.update( endCode );
        for ( int i = 0; i < ( withCrc32 ? 4 : 2 ); ++i )
        {
            b = readBinaryByte();
            if ( b.kind != Unit::Data )
                break;
            if ( withCrc32 )
                crc32.update( b.value );
            else
                crc16.update( b.value );
        }
        if ( b.kind == Unit::Data || b.kind == Unit::FrameEnd )
        {
            const bool good = withCrc32 ? crc32.reg() == Crc32::GoodResidue : crc16.value() == 0;
            if ( b.kind == Unit::Data && good )
                return { SubpacketStatus::Good, endCode, count };
            ++errors_;
            return { SubpacketStatus::Error, 0, count };
        }
    }
    switch ( b.kind )
    {
    case Unit::Cancel:
        events_.status( msg::SenderCancelled, true );
        return { SubpacketStatus::Cancelled, 0, count };
    case Unit::Aborted:
        return { SubpacketStatus::Cancelled, 0, count };
    case Unit::CarrierLost:
        return { SubpacketStatus::CarrierLost, 0, count };
    case Unit::Timeout:
        events_.status( msg::Timeout, true );
        return { SubpacketStatus::Timeout, 0, count };
    case Unit::BadEscape:
        events_.status( msg::Garbage, false );
        drain();
        return { SubpacketStatus::Error, 0, count };
    case Unit::Data:
    case Unit::FrameEnd:
        break;
    }
    return { SubpacketStatus::Error, 0, count };
}

} // namespace vyk
