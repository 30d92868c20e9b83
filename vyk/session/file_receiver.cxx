#include "session/file_receiver.hxx"

#include "files/dos_time.hxx"
#include "port/host_file.hxx"
#include "session/file_info.hxx"
#include "session/receiver_handshake.hxx"
#include "session/renamed_name.hxx"
#include "text/letter_case.hxx"
#include "text/messages.hxx"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace vyk {

namespace {

namespace fs = std::filesystem;

constexpr HeaderBytes Zero{};
constexpr int ErrorBudget = 25;
constexpr int TimeoutBudgetAfterData = 10;
// How long after a ZRPOS the sender's leftovers are read past (about three seconds).
constexpr std::uint32_t LeftoverTicks = 55;
// While leftovers are read past, the ZRPOS goes out once more at most this often (about 0.16 s),
// up to LeftoverRepeats times, and the spell starts again from each: a sender that missed it, or
// never got it, would otherwise stream on for the whole spell. lrzsz's receiver answers every bad
// header among the leftovers with one.
constexpr std::uint32_t LeftoverRepeatTicks = 3;
constexpr int LeftoverRepeats = 8;
// A sender waits for a ZRPOS, or for the ZACK of a ZCRCW, before it goes on. When the line
// stays quiet this long after one (about half a second), it was most likely lost on the way and
// is sent once more; the header timeout still ends where it would without it.
constexpr std::uint32_t QuietRepeatTicks = 9;
constexpr std::size_t WriteBufferSize = 8192;
constexpr const char * TimeFileName = "$TIME$.T";

struct FileCloser
{
    void operator()( std::FILE * f ) const { std::fclose( f ); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The receiver collects its own 8 KB blocks; a second buffer in the stream would only split them.
FileHandle OpenOutput( const std::filesystem::path & path, const char * mode )
{
    FileHandle f( OpenHostFile( path, mode ) );
    if ( f )
        std::setvbuf( f.get(), nullptr, _IONBF, 0 );
    return f;
}

bool PowerOfTwo( std::size_t n ) { return n >= 32 && ( n & ( n - 1 ) ) == 0; }

class BatchReceiver
{
public:
    BatchReceiver( ZmodemLink & link, TransferStatus & status, const ReceiverOptions & options )
        : link_( link ),
          status_( status ),
          options_( options ),
          protocol_( options.protocol ),
          wishes_{ protocol_.crc32Allowed, protocol_.timeSync, protocol_.secondZfin, protocol_.link.timeoutSeconds }
    {
    }

    ReceiveOutcome run();

private:
    Frame receiveFiles();
    Frame receiveFile();
    Frame fileHeader();
    Frame createFile( bool & neverOpened );
    bool write( std::span<const std::uint8_t> data );
    bool flushBuffer();
    void closeFile();
    void resetFileFigures();

    ZmodemLink & link_;
    TransferStatus & status_;
    const ReceiverOptions & options_;
    const ProtocolValues & protocol_;
    ReceiverWishes wishes_;
    ReceiverBatch batch_;
    std::optional<RemoteTime> remoteTime_;

    ReceivedFileInfo info_;
    ReceivedName target_;
    FileHandle out_;
    std::vector<std::uint8_t> writeBuffer_;
    std::uint32_t receivePosition_ = 0;
    std::uint32_t startPosition_ = 0;
    bool skipping_ = false;
    bool userSkipped_ = false;
    std::uint32_t savedPosition_ = 0;
    bool refusedExisting_ = false;
    bool neverOpened_ = false;
    bool createdThisRun_ = false;
    fs::path lastPath_;
    std::string lastRawName_;
};

void BatchReceiver::resetFileFigures()
{
    link_.resetForFile();
    FileFigures & f = status_.file();
    f.bytesThisTransfer = 0;
    f.startPosition = 0;
    f.blockSize = 0;
    f.transferStart.reset();
    skipping_ = false;
    userSkipped_ = false;
    status_.clearSkipRequest();
}

ReceiveOutcome BatchReceiver::run()
{
    status_.startFileLog();
    resetFileFigures();
    status_.status( msg::WaitingForSender, false );
    status_.refresh();
    batch_.waitHeader = Frame::ZRINIT;
    Frame result = WaitForFile( link_, wishes_, batch_ );
    bool success = false;
    if ( result == Frame::ZFILE )
    {
        result = receiveFiles();
        success = result == Frame::ZCOMPL;
        if ( !success )
        {
            if ( result == Frame::CarrierLost )
                link_.drain();
            else if ( result != Frame::ZCAN || link_.aborted() )
                ReceiverBatchEnd( link_, wishes_, batch_ );
        }
    }
    else if ( result == Frame::ZCOMPL )
        success = true;
    else if ( result == Frame::CarrierLost )
        link_.drain();
    else if ( result == Frame::Error || result == Frame::Timeout )
        ReceiverBatchEnd( link_, wishes_, batch_ );

    std::error_code ec;
    if ( !success && !protocol_.crashRecovery && createdThisRun_ && !refusedExisting_ && !lastPath_.empty() )
        fs::remove( lastPath_, ec );
    if ( protocol_.timeSync && UpperCase( lastRawName_ ) == TimeFileName && !lastPath_.empty() )
        fs::remove( lastPath_, ec );
    if ( link_.chatActive() && status_.chatExchanged() )
        status_.endOfTransferChatWait();
    status_.refresh();
    return { success ? 0 : 1, remoteTime_ };
}

Frame BatchReceiver::receiveFiles()
{
    while ( link_.carrierPresent() )
    {
        status_.status( msg::ReceivingDataFiles, false );
        status_.refresh();
        Frame result = receiveFile();
        status_.refresh();
        ++batch_.filesReceived;
        status_.batch().completedBytes += info_.size;
        if ( out_ )
            closeFile();
        else if ( result != Frame::ZSKIP && result != Frame::ZFERR )
            result = Frame::ZFERR;

        char letter = 'E';
        bool skipped = false;
        switch ( result )
        {
        case Frame::ZEOF:
            letter = userSkipped_ ? 'S' : 'Z';
            break;
        case Frame::ZFERR:
            skipped = neverOpened_;
            break;
        case Frame::ZSKIP:
            letter = 'Z';
            skipped = true;
            break;
        case Frame::CarrierLost:
            letter = 'L';
            break;
        default:
            break;
        }
        status_.logLine( letter, PathText( target_.full() ), skipped, info_.serialNumber );
        status_.startFileLog();
        if ( result != Frame::ZEOF && result != Frame::ZSKIP )
            return result;
        if ( result == Frame::ZEOF && !userSkipped_ )
            status_.status( msg::FileOkReceived, true );
        status_.refresh();
        const Frame next = WaitForFile( link_, wishes_, batch_ );
        if ( next == Frame::ZCOMPL )
            return Frame::ZCOMPL;
        if ( next != Frame::ZFILE )
            return next == Frame::ZCAN || next == Frame::CarrierLost ? next : Frame::Error;
        resetFileFigures();
        status_.status( msg::WaitingForFile, false );
    }
    status_.status( msg::CarrierLost, true );
    return Frame::CarrierLost;
}

Frame BatchReceiver::receiveFile()
{
    const Frame header = fileHeader();
    if ( header == Frame::ZSKIP || header == Frame::ZFERR )
    {
        if ( header == Frame::ZSKIP )
            batch_.waitHeader = Frame::ZSKIP;
        status_.fileDisplay();
        return header;
    }
    int timeouts = static_cast<int>( protocol_.link.timeoutSeconds / 10 );
    int errors = ErrorBudget;
    receivePosition_ = startPosition_;
    status_.file().startPosition = startPosition_;
    status_.status( msg::ReceivingData, false );
    status_.fileDisplay();
    std::array<std::uint8_t, ZmodemLink::LargestSubpacket> data{};
    Frame last = Frame::Error;
    const auto showPosition = [&] { status_.file().bytesThisTransfer = receivePosition_ - startPosition_; };

    for ( ;; )
    {
        // Step 3: ask for the position.
        link_.sendHexHeader( Frame::ZRPOS, PositionBytes( receivePosition_ ) );
        // Until the sender's ZDATA for this position comes, what it had sent before it saw the
        // ZRPOS still arrives: a fast line holds hundreds of KB of it, with subpacket ends that
        // read as header errors and headers of earlier restarts. All that is one fault: for a
        // while it is read past without counting an error, and the position is asked for again
        // only a few times (LeftoverRepeats), since every further ZRPOS makes the sender restart
        // once more and queue still more leftovers. That holds for every kind of header among
        // them.
        std::uint32_t askedAt = status_.now();
        int leftoverRepeats = LeftoverRepeats;
        bool awaitingRestart = true;
        std::optional<Frame> repeat = Frame::ZRPOS; // sent once more if the line stays quiet
        bool repeated = false;
        const auto leftover = [&] {
            const std::uint32_t t = status_.now();
            if ( !awaitingRestart || t < askedAt || t - askedAt > LeftoverTicks )
                return false;
            // A skip's ZRPOS for the end of the file is answered at once with ZEOF; a copy of it
            // would reach the sender after that, among the next file's headers.
            if ( !skipping_ && t - askedAt >= LeftoverRepeatTicks && leftoverRepeats > 0 )
            {
                --leftoverRepeats;
                link_.sendHexHeader( Frame::ZRPOS, PositionBytes( receivePosition_ ) );
                askedAt = t;
            }
            return true;
        };
        bool askAgain = false;
        while ( !askAgain )
        {
            // Step 4: a header.
            const std::uint32_t wait = repeat ? QuietRepeatTicks
                                              : ZmodemLink::DefaultReadTicks - ( repeated ? QuietRepeatTicks : 0 );
            last = link_.readHeader( wait );
            repeated = false;
            if ( last == Frame::Timeout && repeat )
            {
                link_.sendHexHeader( *repeat, PositionBytes( receivePosition_ ) );
                if ( *repeat == Frame::ZRPOS )
                    askedAt = status_.now();
                repeat.reset();
                repeated = true;
                continue;
            }
            switch ( last )
            {
            case Frame::ZDATA:
                break;
            case Frame::ZNAK:
                if ( leftover() )
                    continue;
                [[fallthrough]];
            case Frame::Timeout:
                if ( --timeouts < 0 )
                    return Frame::Error;
                showPosition();
                status_.refresh();
                askAgain = true;
                continue;
            case Frame::ZFILE:
                link_.readData( data );
                status_.refresh();
                askAgain = !leftover();
                continue;
            case Frame::ZEOF:
                if ( link_.lastHeader().position() == receivePosition_ )
                    return Frame::ZEOF;
                continue;
            case Frame::Error:
                if ( leftover() )
                    continue;
                if ( --errors < 0 )
                    return Frame::Error;
                link_.sendAttention( batch_.attention );
                status_.refresh();
                askAgain = true;
                continue;
            case Frame::ZCAN:
                return Frame::ZCAN;
            case Frame::CarrierLost:
                return Frame::CarrierLost;
            default:
                if ( leftover() )
                    continue;
                return Frame::Error;
            }

            // ZDATA.
            if ( link_.lastHeader().position() != receivePosition_ )
            {
                if ( skipping_ )
                {
                    receivePosition_ = savedPosition_;
                    status_.status( msg::SkippingFailed, true );
                    status_.status( msg::ReceivingData, false );
                    skipping_ = false;
                    userSkipped_ = false;
                    status_.clearSkipRequest();
                }
                else if ( leftover() )
                    continue;
                else
                {
                    --errors;
                    link_.countError();
                    if ( errors < 0 )
                        return Frame::Error;
                    status_.status( msg::BadPosition, true );
                    link_.sendAttention( batch_.attention );
                    status_.refresh();
                }
                askAgain = true;
                continue;
            }
            awaitingRestart = false;
            repeat.reset();
            if ( !status_.file().transferStart )
                status_.file().transferStart = status_.now();

            // *Data*.
            bool readHeaderNext = false;
            while ( !readHeaderNext && !askAgain )
            {
                status_.refresh();
                if ( status_.skipRequested() && !skipping_ )
                {
                    skipping_ = true;
                    userSkipped_ = true;
                    savedPosition_ = receivePosition_;
                    receivePosition_ = info_.size;
                    askAgain = true;
                    break;
                }
                const SubpacketRead r = link_.readData( data );
                if ( r.status == SubpacketStatus::Good )
                {
                    status_.file().crc32 = link_.lastHeader().form == HeaderForm::Binary32;
                    status_.file().crcKnown = true;
                    if ( PowerOfTwo( r.length ) )
                        status_.file().blockSize = static_cast<std::uint32_t>( r.length );
                    timeouts = TimeoutBudgetAfterData;
                    errors = ErrorBudget;
                    if ( !write( std::span<const std::uint8_t>( data.data(), r.length ) ) )
                    {
                        status_.status( msg::DiskWriteError, true );
                        return Frame::Error;
                    }
                    showPosition();
                    if ( r.endCode == ZCRCQ || r.endCode == ZCRCW )
                        link_.sendHexHeader( Frame::ZACK, PositionBytes( receivePosition_ ) );
                    if ( r.endCode == ZCRCE || r.endCode == ZCRCW )
                        readHeaderNext = true;
                    if ( r.endCode == ZCRCW )
                        repeat = Frame::ZACK;
                    continue;
                }
                switch ( r.status )
                {
                case SubpacketStatus::Cancelled:
                    return Frame::ZCAN;
                case SubpacketStatus::CarrierLost:
                    return Frame::CarrierLost;
                case SubpacketStatus::Timeout:
                    --timeouts;
                    link_.countError();
                    status_.statusText( std::to_string( receivePosition_ ) + std::string( Say( msg::TimeoutSuffix ) ), false );
                    if ( timeouts < 0 )
                        return Frame::Error;
                    break;
                case SubpacketStatus::Error:
                    --errors;
                    link_.countError();
                    status_.statusText( std::to_string( receivePosition_ ) + std::string( Say( msg::BadCrc ) ), true );
                    if ( errors < 0 )
                        return Frame::Error;
                    link_.sendAttention( batch_.attention );
                    break;
                case SubpacketStatus::Good:
                    break;
                }
                status_.refresh();
                askAgain = true;
            }
        }
    }
}

Frame BatchReceiver::fileHeader()
{
    info_ = ParseFileInfo( batch_.fileInfo );
    lastRawName_ = info_.rawName;
    target_ = ChooseReceivedName( info_.rawName, options_.names );
    startPosition_ = 0;
    neverOpened_ = true;
    refusedExisting_ = false;
    FileFigures & shown = status_.file();
    shown.name = target_.name;
    shown.size = info_.size;
    if ( protocol_.timeSync && UpperCase( info_.rawName ) == TimeFileName )
        remoteTime_ = RemoteTime{ info_.modified, status_.now() };
    if ( info_.serialField == ChatOfferField() && protocol_.chatAllowed && !link_.chatActive() )
    {
        link_.sendHexHeader( Frame::ZCHALLENGE, PositionBytes( ChatOfferValue ) );
        status_.chatBecameActive();
    }
    BatchFigures & batch = status_.batch();
    const std::uint32_t files = info_.filesLeft + batch_.filesReceived;
    if ( batch.fileCount == 0 || batch.fileCount < files )
        batch.fileCount = files;
    const std::uint64_t bytes = info_.bytesLeft + batch.completedBytes;
    if ( batch.size == 0 || batch.size < bytes )
        batch.size = bytes;
    if ( info_.filesLeft > 1 )
        status_.startBatchDisplay( batch.fileCount, batch.size );

    const fs::path full = target_.full();
    std::error_code ec;
    const bool exists = fs::exists( fs::symlink_status( full, ec ) );
    const std::optional<DosDateTime> announced = DosDateTimeFromSeconds( info_.modified );
    if ( protocol_.crashRecovery && exists && fs::is_regular_file( full, ec ) && announced &&
         FileDosTime( full ) == DosStamp( *announced ) )
    {
        const std::uintmax_t length = fs::file_size( full, ec );
        if ( !ec && length == info_.size )
        {
            status_.status( msg::FileCompleteSkipped, true );
            startPosition_ = info_.size;
            shown.startPosition = info_.size;
            batch.skippedBytes += info_.size;
            return Frame::ZSKIP;
        }
        if ( !ec && length < info_.size )
        {
            out_ = OpenOutput( full, "r+b" );
            if ( !out_ )
            {
                status_.statusText( std::string( Say( msg::ErrorOpening ) ) + target_.name, true );
                return Frame::ZFERR;
            }
            neverOpened_ = false;
            createdThisRun_ = false;
            lastPath_ = full;
            if ( std::fseek( out_.get(), 0, SEEK_END ) != 0 )
            {
                status_.status( msg::ErrorPositioning, true );
                return Frame::ZFERR;
            }
            startPosition_ = static_cast<std::uint32_t>( length );
            shown.startPosition = startPosition_;
            batch.skippedBytes += startPosition_;
            status_.statusText( std::string( Say( msg::RecoveringFrom ) ) + std::to_string( length ), true );
            return Frame::ZFILE;
        }
    }
    if ( info_.size > protocol_.largestFileBytes )
    {
        status_.status( msg::SkippingLargeFile, true );
        startPosition_ = info_.size;
        shown.startPosition = info_.size;
        batch.skippedBytes += info_.size;
        return Frame::ZSKIP;
    }
    bool neverOpened = true;
    const Frame created = createFile( neverOpened );
    neverOpened_ = neverOpened;
    return created;
}

Frame BatchReceiver::createFile( bool & neverOpened )
{
    const auto failed = [&] {
        status_.statusText( std::string( Say( msg::ErrorOpening ) ) + target_.name, true );
        return Frame::ZFERR;
    };
    std::error_code ec;
    if ( !target_.directory.empty() )
    {
        fs::create_directories( target_.directory, ec );
        if ( !fs::is_directory( target_.directory, ec ) )
            return failed();
    }
    fs::path full = target_.full();
    const bool exists = fs::exists( fs::symlink_status( full, ec ) );
    const char * mode = "wbx"; // a new file never replaces one that appeared meanwhile
    if ( exists )
    {
        switch ( protocol_.overwriteMode )
        {
        case 0:
            status_.statusText( PathText( full ) + std::string( Say( msg::AlreadyExists ) ), true );
            refusedExisting_ = true;
            return Frame::ZFERR;
        case 1:
            status_.status( msg::ReplacingFile, true );
            mode = "wb";
            break;
        case 3:
        {
            const std::optional<std::string> renamed = FirstFreeRenamedName( target_.directory, target_.name );
            if ( !renamed )
                return failed();
            fs::rename( full, target_.directory.empty() ? HostPath( *renamed ) : target_.directory / HostPath( *renamed ), ec );
            if ( ec )
                return failed();
            status_.status( msg::OldFileRenamed, true );
            break;
        }
        default:
        {
            const std::optional<std::string> renamed = FirstFreeRenamedName( target_.directory, target_.name );
            if ( !renamed )
                return failed();
            target_.name = *renamed;
            full = target_.full();
            status_.file().name = target_.name;
            status_.status( msg::FileRenamed, true );
            break;
        }
        }
    }
    out_ = OpenOutput( full, mode );
    if ( !out_ )
        return failed();
    neverOpened = false;
    createdThisRun_ = true;
    lastPath_ = full;
    return Frame::ZFILE;
}

bool BatchReceiver::flushBuffer()
{
    if ( writeBuffer_.empty() )
        return true;
    if ( protocol_.link.rtsHandling )
        link_.setRts( false );
    const bool good = std::fwrite( writeBuffer_.data(), 1, writeBuffer_.size(), out_.get() ) == writeBuffer_.size();
    if ( protocol_.link.rtsHandling )
        link_.setRts( true );
    writeBuffer_.clear();
    return good;
}

bool BatchReceiver::write( std::span<const std::uint8_t> data )
{
    if ( writeBuffer_.size() + data.size() > WriteBufferSize - 1 && !flushBuffer() )
        return false;
    writeBuffer_.insert( writeBuffer_.end(), data.begin(), data.end() );
    receivePosition_ += static_cast<std::uint32_t>( data.size() );
    return true;
}

void BatchReceiver::closeFile()
{
    flushBuffer();
    std::fflush( out_.get() );
    out_.reset();
    if ( info_.modified != 0 )
        if ( const std::optional<DosDateTime> when = DosDateTimeFromSeconds( info_.modified ) )
            SetFileDosTime( lastPath_, *when );
}

} // namespace

ReceiveOutcome ReceiveBatch( ZmodemLink & link, TransferStatus & status, const ReceiverOptions & options )
{
    return BatchReceiver( link, status, options ).run();
}

} // namespace vyk
