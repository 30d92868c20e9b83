#include "session/file_sender.hxx"

#include "port/host_file.hxx"
#include "session/file_info.hxx"
#include "session/sender_handshake.hxx"
#include "text/messages.hxx"
#include "zmodem/block_size.hxx"
#include "zmodem/crc.hxx"
#include "zmodem/in_flight_bound.hxx"
#include "zmodem/send_window.hxx"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace vyk {

namespace {

constexpr const char * TimeFileName = "$time$.t";
constexpr HeaderBytes Zero{};
constexpr std::size_t ReadBufferSize = 65536;

// Results of the per-file routine, as the batch loop and the log see them.
enum class FileResult : int
{
    Sent = 0,
    Skipped = 1,
    Error = 7,
    Cancelled = 8,
    NoInformation = 10,
    CannotRead = 101,
    NoReceiver = 102,
    CarrierLost = 103,
    Aborted = 200,
};

// Results of *Send file*, *Send data* and *Synchronise*.
enum class SendResult
{
    Sent,
    Skipped,
    Cancelled,
    CarrierLost,
    Error,
    Zrinit,
    Zack,
    Zrpos
};

struct FileCloser
{
    void operator()( std::FILE * f ) const { std::fclose( f ); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct FileFacts
{
    std::uint32_t size = 0;
    std::int64_t modified = 0;
};

std::optional<FileFacts> ReadFacts( const std::string & name )
{
    const std::filesystem::path path = HostPath( name );
    std::error_code ec;
    if ( !std::filesystem::is_regular_file( path, ec ) )
        return std::nullopt;
    const auto size = std::filesystem::file_size( path, ec );
    const std::optional<DosDateTime> when = FileDosTime( path );
    if ( ec || !when )
        return std::nullopt;
    return FileFacts{ static_cast<std::uint32_t>( std::min<std::uintmax_t>( size, 0xFFFFFFFFu ) ), SecondsSince1970( *when ) };
}

class BatchSender
{
public:
    BatchSender( ZmodemLink & link, TransferStatus & status, const SenderOptions & options, SendList & list )
        : link_( link ), status_( status ), options_( options ), protocol_( options.protocol ), list_( list )
    {
    }

    int run();

private:
    FileResult sendOne( std::string path, bool first, std::uint32_t filesLeft, std::uint64_t bytesLeft );
    SendResult sendFile( const std::vector<std::uint8_t> & info );
    SendResult sendData();
    SendResult synchronise();
    SendResult answerWaitingTalk( bool & receiverTalks );
    bool seekTo( std::uint32_t position );
    void resendRequested( std::uint32_t position );
    void takeFirstZrpos( std::uint32_t position );
    void showPosition();
    std::uint32_t fileCrc();
    void timeFileAdded();
    void logFile( FileResult result, const std::string & path );
    TransferFigures figures() const { return { sendPosition_, batchBytes_, link_.errorCount(), batchErrors_ }; }

    ZmodemLink & link_;
    TransferStatus & status_;
    const SenderOptions & options_;
    const ProtocolValues & protocol_;
    SendList & list_;
    ReceiverCapabilities receiver_;
    bool timeSync_ = false;
    std::uint32_t batchErrors_ = 0;
    std::uint64_t batchBytes_ = 0;
    bool earlierFiles_ = false;

    // The stream's buffer; declared first, so that it outlives the stream.
    std::vector<char> readBuffer_ = std::vector<char>( ReadBufferSize );
    FileHandle file_;
    std::uint32_t size_ = 0;
    std::uint32_t sendPosition_ = 0;
    std::uint32_t startPosition_ = 0;
    bool firstZrpos_ = true;
    BlockSizer sizer_;
    // The position of the last resend request: the same one again is not a new error.
    std::uint32_t resendFrom_ = 0;
    // Bytes allowed on the way without a ZACK (0: no bound), on a line that buffers deeply.
    InFlightBound flight_;
    std::vector<std::uint8_t> buffer_;
};

int BatchSender::run()
{
    FileResult last = FileResult::Sent;
    if ( list_.files.empty() )
    {
        last = sendOne( "", true, 0, 0 );
        // A time-synchronisation file may have been added and sent during that call.
        if ( !list_.files.empty() )
            logFile( last, list_.files.front().path );
        return static_cast<int>( last ) > 1 ? 1 : 0;
    }
    for ( std::size_t i = 0; i < list_.files.size(); ++i )
    {
        if ( !link_.carrierPresent() || ( last != FileResult::Sent && last != FileResult::Skipped ) )
            break;
        std::uint64_t bytesLeft = 0;
        for ( std::size_t j = i; j < list_.files.size(); ++j )
            bytesLeft += list_.files[j].size;
        const std::string path = list_.files[i].path;
        last = sendOne( path, i == 0, static_cast<std::uint32_t>( list_.files.size() - i ), bytesLeft );
        status_.batch().completedBytes += size_;
        logFile( last, path );
    }
    return static_cast<int>( last ) > 1 ? 1 : 0;
}

void BatchSender::logFile( FileResult result, const std::string & path )
{
    char letter = 'e';
    if ( result == FileResult::Sent || result == FileResult::Skipped )
        letter = 'z';
    else if ( result == FileResult::CarrierLost )
        letter = 'l';
    status_.logLine( letter, path, false, -1 );
    status_.startFileLog();
}

void BatchSender::timeFileAdded()
{
    if ( list_.files.size() < SendList::MaxFiles )
        list_.files.push_back( { TimeFileName, 0 } );
}

FileResult BatchSender::sendOne( std::string path, bool first, std::uint32_t filesLeft, std::uint64_t bytesLeft )
{
    link_.resetForFile();
    FileFigures & shown = status_.file();
    shown.bytesThisTransfer = 0;
    shown.startPosition = 0;
    shown.blockSize = 0;
    shown.crcKnown = false;
    shown.transferStart.reset();
    status_.statusText( "", false );
    firstZrpos_ = true;
    flight_ = InFlightBound( link_.buffersForPeer() );
    size_ = 0;
    sendPosition_ = 0;
    startPosition_ = 0;
    if ( first )
    {
        link_.setCrc32( false );
        link_.setAbort( false );
        batchErrors_ = 0;
        batchBytes_ = 0;
        timeSync_ = false;
    }
    if ( !link_.carrierPresent() )
    {
        status_.status( msg::CarrierLost, true );
        return FileResult::CarrierLost;
    }
    const bool isTimeFile = protocol_.timeSync && path == TimeFileName;
    if ( isTimeFile )
        FileHandle( OpenHostFile( TimeFileName, "wb" ) );
    FileFacts facts;
    if ( !path.empty() )
    {
        const std::optional<FileFacts> f = ReadFacts( path );
        if ( !f )
        {
            status_.status( msg::CantOpenFile, true );
            return FileResult::NoInformation;
        }
        facts = *f;
    }
    Frame handshake = Frame::ZRINIT;
    if ( first )
    {
        status_.status( msg::WaitingForReceiver, false );
        status_.refresh();
        handshake = SenderHandshake( link_, { protocol_.crc32Allowed, protocol_.timeSync }, receiver_ );
        if ( handshake == Frame::ZRINIT && receiver_.timeSync )
        {
            timeSync_ = true;
            timeFileAdded();
            if ( filesLeft == 0 )
            {
                path = TimeFileName;
                FileHandle( OpenHostFile( TimeFileName, "wb" ) );
                facts = ReadFacts( path ).value_or( FileFacts{} );
            }
            ++filesLeft;
        }
        status_.file().crc32 = link_.crc32();
        status_.file().crcKnown = true;
    }
    status_.startFileLog();
    switch ( handshake )
    {
    case Frame::ZRINIT:
        break;
    case Frame::CarrierLost:
        return FileResult::CarrierLost;
    case Frame::ZCAN:
        return FileResult::Cancelled;
    default:
        return FileResult::NoReceiver;
    }
    if ( filesLeft == 0 )
    {
        status_.status( msg::EmptyBatchSending, false );
        sendPosition_ = 0;
        SenderBatchEnd( link_ );
        status_.refresh();
        return link_.aborted() ? FileResult::Aborted : FileResult::Sent;
    }

    file_.reset( OpenHostFile( HostPath( path ), "rb" ) );
    if ( !file_ )
    {
        status_.status( msg::ErrorOpeningFile, true );
        link_.sendCancel();
        return FileResult::CannotRead;
    }
    // Subpackets of up to 8 KB are read one after another: large reads keep the system calls few.
    // (Without a buffer of its own the C library would pick the block size.)
    std::setvbuf( file_.get(), readBuffer_.data(), _IOFBF, readBuffer_.size() );
    size_ = facts.size;
    OfferedFile offer;
    offer.name = OfferedName( path, options_.fullPaths );
    offer.size = facts.size;
    offer.modified = facts.modified;
    offer.chatOffer = first && protocol_.chatAllowed;
    offer.filesLeft = filesLeft;
    offer.bytesLeft = bytesLeft;
    shown.name = offer.name;
    shown.size = facts.size;
    shown.crc32 = link_.crc32();
    shown.crcKnown = true;
    status_.fileDisplay();

    const SendResult sent = sendFile( BuildFileInfo( offer ) );
    file_.reset();
    batchErrors_ += link_.errorCount();
    batchBytes_ += sendPosition_ - startPosition_;
    earlierFiles_ = true;
    if ( timeSync_ && path == TimeFileName )
    {
        std::error_code ec;
        std::filesystem::remove( TimeFileName, ec );
    }

    FileResult result = FileResult::Error;
    switch ( sent )
    {
    case SendResult::Sent:
        result = FileResult::Sent;
        break;
    case SendResult::Skipped:
        result = FileResult::Skipped;
        break;
    case SendResult::Cancelled:
        result = FileResult::Cancelled;
        break;
    case SendResult::CarrierLost:
        result = FileResult::CarrierLost;
        break;
    default:
        result = FileResult::Error;
        break;
    }
    if ( ( filesLeft == 1 && result != FileResult::Error ) || ( result == FileResult::Error && !link_.aborted() ) )
        SenderBatchEnd( link_ );
    if ( ( filesLeft == 1 || static_cast<int>( result ) > 1 ) && link_.chatActive() && status_.chatExchanged() )
        status_.endOfTransferChatWait();
    status_.refresh();
    if ( link_.aborted() )
        result = FileResult::Aborted;
    return result;
}

bool BatchSender::seekTo( std::uint32_t position )
{
    return SeekHostFile( file_.get(), position );
}

void BatchSender::takeFirstZrpos( std::uint32_t position )
{
    if ( !firstZrpos_ )
        return;
    firstZrpos_ = false;
    startPosition_ = position;
    resendFrom_ = position;
    status_.file().startPosition = position;
    status_.batch().skippedBytes += position;
    status_.file().transferStart = status_.now();
}

void BatchSender::showPosition() { status_.file().bytesThisTransfer = sendPosition_ - startPosition_; }

// One error per distinct request: while the receiver reads past what was on its way, it may ask
// for the position the sender is already resending from once more.
void BatchSender::resendRequested( std::uint32_t position )
{
    showPosition();
    if ( position == resendFrom_ )
        return;
    resendFrom_ = position;
    link_.countError();
    sizer_.afterReposition( figures() );
    status_.file().blockSize = sizer_.size();
    flight_.error();
}

std::uint32_t BatchSender::fileCrc()
{
    Crc32 crc;
    std::rewind( file_.get() );
    std::vector<std::uint8_t> chunk( 65536 );
    for ( std::size_t n; ( n = std::fread( chunk.data(), 1, chunk.size(), file_.get() ) ) > 0; )
        crc.update( std::span<const std::uint8_t>( chunk.data(), n ) );
    return crc.reg();
}

SendResult BatchSender::sendFile( const std::vector<std::uint8_t> & info )
{
    status_.status( msg::SendingData, false );
    int budget = static_cast<int>( protocol_.link.timeoutSeconds / 10 );
    const HeaderBytes zfileFlags = FlagBytes( protocol_.crashRecovery ? ZCRESUM : ZCBIN );
    for ( ;; )
    {
        if ( link_.aborted() || status_.serviceKeyboard() )
            return SendResult::Error;
        if ( !link_.carrierPresent() )
        {
            status_.status( msg::CarrierLost, true );
            return SendResult::CarrierLost;
        }
        link_.sendBinaryHeader( Frame::ZFILE, zfileFlags );
        link_.sendData( info, ZCRCW );
        int zrinits = 0;
        bool again = false;
        while ( !again )
        {
            const Frame answer = link_.readHeader();
            if ( answer != Frame::ZRINIT )
                zrinits = 0;
            switch ( answer )
            {
            case Frame::ZRINIT:
                if ( !link_.peek() && ++zrinits == 2 )
                    again = true;
                break;
            case Frame::ZSKIP:
            case Frame::ZFERR:
                status_.file().startPosition = size_;
                status_.batch().skippedBytes += size_;
                sendPosition_ = startPosition_ = size_;
                status_.status( answer == Frame::ZSKIP ? msg::FileAlreadyExists : msg::ReceiverCannotOpen, true );
                status_.refresh();
                link_.pause( 500 );
                return SendResult::Skipped;
            case Frame::ZABORT:
            case Frame::ZFIN:
                return SendResult::Error;
            case Frame::ZRPOS:
            {
                const std::uint32_t position = link_.lastHeader().position();
                takeFirstZrpos( position );
                if ( !seekTo( position ) )
                {
                    status_.status( msg::FilePositioningError, true );
                    link_.sendHexHeader( Frame::ZFERR, Zero );
                    return SendResult::Error;
                }
                sendPosition_ = position;
                showPosition();
                return sendData();
            }
            case Frame::ZCRC:
                link_.sendHexHeader( Frame::ZCRC, PositionBytes( fileCrc() ) );
                again = true;
                break;
            case Frame::ZCHALLENGE:
                if ( link_.lastHeader().position() == ChatOfferValue && protocol_.chatAllowed )
                    status_.chatBecameActive();
                else
                    again = true;
                break;
            case Frame::ZCAN:
                return SendResult::Cancelled;
            case Frame::CarrierLost:
                return SendResult::CarrierLost;
            case Frame::Timeout:
                if ( --budget <= 0 )
                    return SendResult::Error;
                again = true;
                break;
            default:
                again = true;
                break;
            }
        }
    }
}

// Bytes from the receiver in the middle of the data: CAN or "*" mean it is talking.
SendResult BatchSender::answerWaitingTalk( bool & receiverTalks )
{
    receiverTalks = false;
    // XON and XOFF are taken first: the byte read would skip them and wait for the next one.
    while ( link_.dropWaitingFlowControl() )
    {
        const LineByte b = link_.readByte( 2 );
        if ( b.status == LineStatus::CarrierLost )
            return SendResult::CarrierLost;
        if ( b.isByte() && ( b.value == CAN || b.value == ZPAD ) )
        {
            link_.unget( b.value );
            receiverTalks = true;
            break;
        }
    }
    return SendResult::Sent;
}

SendResult BatchSender::sendData()
{
    BlockSizeConfig config;
    config.largest = protocol_.largestBlock;
    config.lineSpeed = protocol_.link.lineSpeed;
    config.receiverBuffer = receiver_.bufferLength;
    config.requestedStart = protocol_.startBlock;
    config.escapeAll = link_.escapes().escapes( 0x01 ); // only set when every control character is
    config.chatActive = link_.chatActive();
    config.crc32 = link_.crc32();
    sizer_.startFile( config, figures(), earlierFiles_ );
    buffer_.resize( ZmodemLink::LargestSubpacket );
    status_.file().blockSize = sizer_.size();
    SendWindow window( receiver_.bufferLength );
    window.bound( flight_.bytes() );
    bool replyExpected = link_.dropWaitingFlowControl();

    for ( ;; )
    {
        bool endOfFile = false;
        if ( !replyExpected )
        {
            link_.sendBinaryHeader( Frame::ZDATA, PositionBytes( sendPosition_ ) );
            if ( !status_.file().transferStart )
                status_.file().transferStart = status_.now();
            window.restart();
            for ( ;; )
            {
                if ( link_.aborted() || status_.serviceKeyboard() )
                    return SendResult::Error;
                if ( !link_.carrierPresent() )
                {
                    status_.status( msg::CarrierLost, true );
                    return SendResult::CarrierLost;
                }
                sizer_.config().chatActive = link_.chatActive();
                const std::size_t want = sizer_.size();
                const std::size_t n = std::fread( buffer_.data(), 1, want, file_.get() );
                if ( n < want && std::ferror( file_.get() ) )
                {
                    status_.status( msg::DiskReadError, true );
                    return SendResult::Error;
                }
                std::uint8_t end = ZCRCG;
                if ( n < want )
                    end = ZCRCE;
                else if ( window.fills( static_cast<std::uint32_t>( n ) ) )
                    end = ZCRCW;
                if ( !link_.sendData( std::span<const std::uint8_t>( buffer_.data(), n ), end ) )
                    return SendResult::Error;
                sendPosition_ += static_cast<std::uint32_t>( n );
                sizer_.afterSubpacket( figures() );
                status_.file().blockSize = sizer_.size();
                showPosition();
                status_.refresh();
                if ( end == ZCRCW )
                    break;
                bool talks = false;
                if ( answerWaitingTalk( talks ) == SendResult::CarrierLost )
                    return SendResult::CarrierLost;
                if ( talks )
                {
                    link_.sendData( {}, ZCRCE );
                    break;
                }
                if ( end == ZCRCE )
                {
                    endOfFile = true;
                    break;
                }
            }
        }
        replyExpected = false;

        if ( endOfFile )
        {
            link_.sendBinaryHeader( Frame::ZEOF, PositionBytes( sendPosition_ ) );
            SendResult answer = SendResult::Zack;
            while ( answer == SendResult::Zack )
            {
                answer = synchronise();
                status_.refresh();
            }
            switch ( answer )
            {
            case SendResult::Zrinit:
                status_.status( msg::FileOk, true );
                return SendResult::Sent;
            case SendResult::Skipped:
                status_.status( msg::SkippingFile, true );
                return SendResult::Skipped;
            case SendResult::Zrpos:
                showPosition();
                replyExpected = link_.dropWaitingFlowControl();
                continue;
            case SendResult::Cancelled:
            case SendResult::CarrierLost:
                return answer;
            default:
                return SendResult::Error;
            }
        }

        // A reply is expected.
        for ( ;; )
        {
            const SendResult answer = synchronise();
            if ( answer == SendResult::Zrinit )
                return SendResult::Sent;
            if ( answer == SendResult::Skipped || answer == SendResult::Cancelled || answer == SendResult::CarrierLost )
                return answer;
            if ( answer != SendResult::Zack && answer != SendResult::Zrpos )
                return SendResult::Error;
            if ( answer == SendResult::Zrpos )
                resendRequested( sendPosition_ );
            else
                flight_.clean();
            window.bound( flight_.bytes() );
            bool talks = false;
            if ( answerWaitingTalk( talks ) == SendResult::CarrierLost )
                return SendResult::CarrierLost;
            if ( !talks )
                break;
        }
    }
}

SendResult BatchSender::synchronise()
{
    int budget = static_cast<int>( protocol_.link.timeoutSeconds / 10 );
    int timeouts = 0;
    for ( ;; )
    {
        const Frame answer = link_.readHeader();
        switch ( answer )
        {
        case Frame::ZRINIT:
        case Frame::ZACK:
        case Frame::ZSKIP:
        case Frame::ZFERR:
            status_.status( msg::WaitingForFileSending, true );
            if ( answer == Frame::ZRINIT )
                return SendResult::Zrinit;
            return answer == Frame::ZACK ? SendResult::Zack : SendResult::Skipped;
        case Frame::ZABORT:
        case Frame::ZFIN:
            status_.status( msg::Break, false );
            return SendResult::Error;
        case Frame::ZRPOS:
        {
            const std::uint32_t position = link_.lastHeader().position();
            takeFirstZrpos( position );
            if ( !seekTo( position ) )
            {
                status_.status( msg::FileSeekError, true );
                return SendResult::Error;
            }
            if ( position > 0 )
                status_.statusText( std::to_string( position ) + std::string( Say( msg::BadCrc ) ), true );
            sendPosition_ = position;
            return SendResult::Zrpos;
        }
        case Frame::ZCAN:
            return SendResult::Cancelled;
        case Frame::CarrierLost:
            return SendResult::CarrierLost;
        case Frame::Timeout:
            --budget;
            ++timeouts;
            status_.statusText( timeouts == 1 ? std::string( "Timeout" ) : "Timeout #" + std::to_string( timeouts ), true );
            status_.refresh();
            if ( budget < 0 )
                return SendResult::Error;
            break;
        default:
            status_.status( msg::Oops, false );
            link_.sendBinaryHeader( Frame::ZNAK, Zero );
            break;
        }
    }
}

} // namespace

int SendBatch( ZmodemLink & link, TransferStatus & status, const SenderOptions & options, SendList & list )
{
    return BatchSender( link, status, options, list ).run();
}

} // namespace vyk
