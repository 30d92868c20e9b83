#include "screen/transfer_status.hxx"

#include "log/log_lines.hxx"
#include "port/host_file.hxx"
#include "text/cp437.hxx"
#include "text/letter_case.hxx"
#include "text/messages.hxx"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace vyk {

namespace {

constexpr std::uint32_t HoldTicks = 19;
constexpr std::uint32_t LowCpsTicks = 2183;
constexpr std::uint32_t TimeLimitGraceTicks = 2184;
constexpr int BoxLeft = 14;
constexpr int BoxWidth = 54;
constexpr int ValueColumn = 26;
constexpr int BatchColumn = 54;
constexpr int BarCells = 40;
constexpr std::uint8_t ChatEndCharacter = 0x01;
constexpr int ChatTop = 20;
constexpr int ChatRows = 6;
constexpr int ChatWidth = 37;
constexpr int RemoteChatColumn = 2;
constexpr int LocalChatColumn = 42;
constexpr std::uint32_t ChatWaitSeconds = 15;
constexpr std::uint32_t ChatExtendSeconds = 10;
constexpr std::uint32_t ChatEndTicks = 35;

std::string RightAligned( const std::string & text, std::size_t width )
{
    return text.size() < width ? std::string( width - text.size(), ' ' ) + text : text;
}

std::string PaddedUtf8( const std::string & text, std::size_t width )
{
    const std::size_t shown = DecodeUtf8( text ).size();
    return shown < width ? text + std::string( width - shown, ' ' ) : text;
}

std::uint32_t Rounded( double value ) { return static_cast<std::uint32_t>( std::llround( value ) ); }

} // namespace

TransferStatus::TransferStatus( TickClock & clock, const StatusConfig & config, int & exitCode, TextScreen * screen,
                                KeySource * keys )
    : clock_( clock ), config_( config ), exitCode_( exitCode ), screen_( screen ), keys_( keys ), batchMode_( config.batchMode )
{
    if ( screen_ )
    {
        drawFrame();
        present();
    }
}

std::uint8_t TransferStatus::colour( int number ) const { return config_.colours[static_cast<std::size_t>( number - 1 )]; }

void TransferStatus::present()
{
    if ( screen_ )
        screen_->present();
}

void TransferStatus::drawFrame()
{
    if ( !screen_ )
        return;
    const int shift = chatOpen_ ? -4 : 0;
    const int top = ( config_.monochrome ? 4 : 5 ) + shift;
    const int bottom = ( batchMode_ ? 21 : 20 ) + shift;
    screen_->fill( BoxLeft, top, BoxWidth, bottom - top + 1, U' ', colour( 1 ) );
    for ( int row = top + 1; row <= bottom + 1; ++row )
        screen_->setAttribute( BoxLeft + BoxWidth, row, 0x08 );
    for ( int column = BoxLeft + 1; column <= BoxLeft + BoxWidth; ++column )
        screen_->setAttribute( column, bottom + 1, 0x08 );
    const int title = 5 + shift;
    screen_->put( BoxLeft, title, PaddedUtf8( "  Holvar Zmodem v1.27", BoxWidth ), colour( 2 ) );
    if ( config_.sending )
        screen_->put( 59, title, Say( msg::Sending ), colour( 2 ) );
    else
        screen_->put( 57, title, Say( msg::Receiving ), colour( 2 ) );
    const std::string port = config_.portText.substr( 0, 20 );
    screen_->put( 43 - static_cast<int>( port.size() ) / 2, title, port, colour( 2 ) );
    if ( config_.monochrome )
    {
        std::string line;
        for ( int i = 0; i < BoxWidth; ++i )
            line += "─";
        screen_->put( BoxLeft, 4 + shift, line, colour( 1 ) );
        screen_->put( BoxLeft, 6 + shift, line, colour( 1 ) );
    }
    drawLabels();
    std::string bar;
    for ( int i = 0; i < BarCells; ++i )
        bar += "░";
    fileBar_.fill( colour( 4 ) );
    fileBarFilled_.fill( false );
    screen_->put( ValueColumn, baseRow() + 10, bar, colour( 4 ) );
    if ( batchMode_ )
        screen_->put( ValueColumn, baseRow() + 11, bar, colour( 4 ) );
    if ( chatOpen_ )
        screen_->setCursor( CursorPosition{ LocalChatColumn + local_.column, ChatTop + local_.row } );
    else
        screen_->setCursor( std::nullopt );
}

void TransferStatus::drawLabels()
{
    const int r = baseRow();
    const std::uint8_t c = colour( 3 );
    const bool wide = config_.sending || batchMode_;
    screen_->put( 16, r, Say( msg::LabelFile ), c );
    screen_->put( 44, r, "Batch", c );
    screen_->put( 16, r + 2, Say( msg::LabelSize ), c );
    if ( wide )
        screen_->put( 44, r + 2, Say( msg::LabelSize ), c );
    screen_->put( 16, r + 3, Say( msg::LabelDone ), c );
    screen_->put( 44, r + 3, Say( msg::LabelDone ), c );
    screen_->put( 16, r + 4, Say( msg::LabelTime ), c );
    screen_->put( 44, r + 4, Say( msg::LabelTime ), c );
    screen_->put( 16, r + 5, Say( msg::LabelLeft ), c );
    if ( wide )
        screen_->put( 44, r + 5, Say( msg::LabelLeft ), c );
    screen_->put( 16, r + 7, "cps", c );
    screen_->put( 44, r + 7, "Block", c );
    screen_->put( 16, r + 8, Say( msg::LabelErrors ), c );
    screen_->put( 44, r + 8, "CRC", c );
    screen_->put( 16, r + 10, Say( msg::LabelProgress ), c );
    if ( batchMode_ )
        screen_->put( 16, r + 11, "Batch", c );
    screen_->put( 16, statusRow(), "Status", c );
}

void TransferStatus::putNumber( int column, int row, std::uint64_t value, int width, std::uint8_t attr )
{
    screen_->put( column, row, RightAligned( std::to_string( value ), static_cast<std::size_t>( width ) ), attr );
}

void TransferStatus::putTime( int column, int row, std::uint32_t seconds, std::uint8_t attr )
{
    char text[16];
    std::snprintf( text, sizeof text, "%02u:%02u:%02u ", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60 );
    screen_->put( column, row, text, attr );
}

void TransferStatus::startBatchDisplay( std::uint32_t files, std::uint64_t bytes )
{
    batch_.fileCount = std::max( batch_.fileCount, files );
    if ( batchMode_ || config_.sending )
        return;
    batchMode_ = true;
    batch_.size = bytes;
    if ( screen_ )
        drawFrame();
}

void TransferStatus::fileDisplay()
{
    ++batch_.fileCounter;
    if ( batch_.fileCounter == 1 || !batch_.start )
        batch_.start = file_.transferStart.value_or( clock_.now() );
    shownCps_ = 0;
    lowCpsStart_.reset();
    highestDrawn_ = 0;
    fileBar_.fill( colour( 4 ) );
    fileBarFilled_.fill( false );
    if ( screen_ )
    {
        drawValues();
        present();
    }
}

void TransferStatus::statusText( const std::string & text, bool held )
{
    const std::uint32_t now = clock_.now();
    const bool holdRunning = holding_ && now < holdEnd_ && now + HoldTicks >= holdEnd_;
    if ( held )
    {
        statusText_ = text;
        holdEnd_ = now + HoldTicks;
        holding_ = true;
        pending_ = false;
    }
    else if ( holdRunning )
    {
        pendingText_ = text;
        pending_ = true;
    }
    else
    {
        statusText_ = text;
        holding_ = false;
    }
    if ( screen_ )
        drawStatusLine();
}

void TransferStatus::drawStatusLine()
{
    std::string text = statusText_;
    if ( DecodeUtf8( text ).size() > 40 )
    {
        std::u32string cut = DecodeUtf8( text ).substr( 0, 40 );
        text.clear();
        for ( char32_t c : cut )
            text += Utf8( c );
    }
    screen_->put( ValueColumn, statusRow(), PaddedUtf8( text, 40 ), colour( 1 ) );
}

void TransferStatus::updateCps( std::uint32_t ticks )
{
    cpsTakenOver_ = false;
    if ( ticks < 1 || file_.bytesThisTransfer < 256 )
        return;
    const std::uint32_t cps = Rounded( file_.bytesThisTransfer * TicksPerSecond / ticks );
    if ( cps > 0 && ( shownCps_ == 0 || std::abs( double( cps ) - double( shownCps_ ) ) >= shownCps_ * 0.025 ) )
    {
        shownCps_ = cps;
        cpsTakenOver_ = true;
    }
    cpsLow_ = false;
    if ( config_.minimumCps > 0 && cps < config_.minimumCps )
    {
        const std::uint32_t now = clock_.now();
        if ( !lowCpsStart_ )
            lowCpsStart_ = now;
        else if ( now - *lowCpsStart_ > LowCpsTicks )
        {
            abortWithMessage( msg::CpsTooLow );
            exitCode_ = 4;
            lowCpsStart_.reset();
        }
        cpsLow_ = true;
    }
    else
        lowCpsStart_.reset();
}

void TransferStatus::checkTimeLimit()
{
    timeWarning_ = false;
    if ( !batch_.start )
        return;
    const std::uint32_t batchTicks = clock_.now() - *batch_.start;
    const std::uint64_t batchDone = batch_.completedBytes + file_.done();
    if ( batchTicks > 0 && batchDone > batch_.skippedBytes + 128 )
    {
        const std::uint32_t cps = Rounded( double( batchDone - batch_.skippedBytes ) * TicksPerSecond / batchTicks );
        if ( cpsTakenOver_ || batchCps_ == 0 )
            batchCps_ = cps;
    }
    double estimate = batchTicks;
    if ( batch_.size > 0 && batchCps_ > 0 )
    {
        batchSecondsLeft_ = static_cast<std::uint32_t>( batch_.size > batchDone ? ( batch_.size - batchDone ) / batchCps_ : 0 );
        estimate += batchSecondsLeft_ * TicksPerSecond;
        timeWarning_ = config_.timeLimitTicks < estimate;
    }
    if ( batchTicks <= TimeLimitGraceTicks )
        return;
    const bool exceeded = ( config_.limitByXt && estimate > config_.timeLimitTicks ) ||
        ( config_.limitByT && batchTicks > config_.timeLimitTicks );
    if ( exceeded )
    {
        abortWithMessage( msg::TimeLimitExceeded );
        exitCode_ = 5;
    }
}

void TransferStatus::refresh()
{
    const std::uint32_t now = clock_.now();
    if ( pending_ && ( now >= holdEnd_ || now + HoldTicks < holdEnd_ ) )
    {
        statusText_ = pendingText_;
        pending_ = false;
        holding_ = false;
        if ( screen_ )
            drawStatusLine();
    }
    if ( link_ && link_->chatActive() && !chatOpen_ && screen_ )
        openChatWindow();
    const bool aborted = link_ && link_->aborted();
    if ( !file_.name.empty() && !aborted )
    {
        updateCps( file_.transferStart ? now - *file_.transferStart : 0 );
        checkTimeLimit();
    }
    if ( !screen_ )
        return;
    // Drawing costs more than a subpacket: once a tick is enough for the eye.
    if ( drawnOnce_ && now == lastDrawTick_ )
        return;
    drawnOnce_ = true;
    lastDrawTick_ = now;
    if ( file_.name.empty() || aborted )
        drawStatusLine();
    else
        drawValues();
    present();
}

void TransferStatus::drawValues()
{
    const int r = baseRow();
    const std::uint8_t c = colour( 1 );
    const std::uint32_t now = clock_.now();
    const std::string name = UpperCase( file_.name );
    const std::u32string shownName = DecodeUtf8( name );
    if ( shownName.size() < 12 )
        screen_->put( 22, r, RightAligned( name, 12 + name.size() - shownName.size() ) + "  ", c );
    else
    {
        std::string first;
        for ( std::size_t i = 0; i < 12; ++i )
            first += Utf8( shownName[i] );
        screen_->put( 23, r, first, c );
    }
    putNumber( ValueColumn, r + 2, file_.size, 8, c );
    putNumber( ValueColumn, r + 3, file_.done(), 8, c );
    const std::uint32_t fileTicks = file_.transferStart ? now - *file_.transferStart : 0;
    putTime( ValueColumn, r + 4, Rounded( fileTicks / TicksPerSecond ), c );
    if ( shownCps_ > 0 )
        putTime( ValueColumn, r + 5, file_.size > file_.done() ? ( file_.size - file_.done() ) / shownCps_ : 0, c );
    else
        screen_->put( ValueColumn, r + 5, std::string( 9, ' ' ), c );
    putNumber( ValueColumn, r + 7, shownCps_, 8, cpsLow_ ? colour( 9 ) : c );
    const std::uint32_t errors = link_ ? link_->errorCount() : 0;
    if ( errors > 0 )
        putNumber( ValueColumn, r + 8, errors, 8, c );
    else
        screen_->put( ValueColumn, r + 8, std::string( 8, ' ' ), c );

    const std::string counterOf = std::to_string( batch_.fileCounter ) + std::string( Say( msg::Of ) ) +
        std::to_string( batch_.fileCount );
    if ( config_.sending )
        screen_->put( 51, r, RightAligned( counterOf, 11 ) + "  ", c );
    else if ( batch_.fileCount > 0 )
        screen_->put( 52, r, RightAligned( counterOf, 10 ) + "  ", c );
    else
        screen_->put( 54, r, RightAligned( std::string( 1, '#' ).append( std::to_string( batch_.fileCounter ) ), 8 ), c );
    if ( config_.sending || batchMode_ )
        putNumber( BatchColumn, r + 2, batch_.size, 8, c );
    const std::uint64_t batchDone = batch_.completedBytes + file_.done();
    putNumber( BatchColumn, r + 3, batchDone, 8, c );
    const std::uint32_t batchTicks = batch_.start ? now - *batch_.start : 0;
    putTime( BatchColumn, r + 4, Rounded( batchTicks / TicksPerSecond ), c );
    if ( batchCps_ > 0 && batch_.size > 0 )
        putTime( BatchColumn, r + 5, batchSecondsLeft_, timeWarning_ ? colour( 9 ) : c );
    if ( file_.blockSize > 0 )
        putNumber( BatchColumn, r + 7, file_.blockSize, 8, c );
    if ( file_.crcKnown )
        screen_->put( 56, r + 8, file_.crc32 ? "CRC-32" : "CRC-16", c );
    drawStatusLine();
    drawBars();
}

void TransferStatus::drawBars()
{
    const int row = baseRow() + 10;
    const std::uint32_t done = file_.done();
    const auto cells = [&]( std::uint64_t part, std::uint64_t whole ) {
        return static_cast<int>( std::min<std::uint64_t>( BarCells, part * BarCells / std::max<std::uint64_t>( 1, whole ) ) );
    };
    const int filled = cells( done, file_.size );
    for ( int i = 0; i < filled; ++i )
    {
        fileBar_[static_cast<std::size_t>( i )] = colour( 4 );
        fileBarFilled_[static_cast<std::size_t>( i )] = true;
    }
    if ( done < highestDrawn_ )
    {
        // The receiver went back: what is sent again shows in its own colour.
        const int highest = cells( highestDrawn_, file_.size );
        for ( int i = filled; i < BarCells; ++i )
        {
            fileBar_[static_cast<std::size_t>( i )] = i < highest ? colour( 5 ) : colour( 4 );
            fileBarFilled_[static_cast<std::size_t>( i )] = i < highest;
        }
    }
    for ( int i = 0; i < BarCells; ++i )
        screen_->putCharacter( ValueColumn + i, row, fileBarFilled_[static_cast<std::size_t>( i )] ? U'▓' : U'░',
                               fileBar_[static_cast<std::size_t>( i )] );
    highestDrawn_ = done;
    if ( batchMode_ && batch_.size > 0 )
    {
        const int batchFilled = cells( batch_.completedBytes + done, batch_.size );
        for ( int i = 0; i < BarCells; ++i )
            screen_->putCharacter( ValueColumn + i, row + 1, i < batchFilled ? U'▓' : U'░', colour( 4 ) );
    }
}

void TransferStatus::abortWithMessage( const TextPair & text )
{
    if ( !link_ || link_->aborted() )
        return;
    link_->setAbort( true );
    cutOff_ = true;
    status( text, true );
    refresh();
    if ( config_.sending )
        link_->sendCancel();
}

bool TransferStatus::serviceKeyboard()
{
    if ( link_ && link_->aborted() )
        return true;
    // Sending a chat character flushes the line, and the flush serves the keyboard again: the
    // keys stay with the outer call, so that they are sent and shown in the order typed.
    if ( !keys_ || servingKeys_ )
        return link_ && link_->aborted();
    servingKeys_ = true;
    const bool aborted = serveKeys();
    servingKeys_ = false;
    return aborted;
}

bool TransferStatus::serveKeys()
{
    while ( const std::optional<Key> key = keys_->nextKey() )
    {
        if ( key->extended )
            continue;
        const std::uint8_t k = key->code;
        if ( k == 0x07 || k == 0x08 || k == 0x0C || ( k >= 0x20 && k <= 0xAF ) || k == 0xE1 )
            sendChat( k );
        else if ( k == KeyEnter )
        {
            sendChat( 0x0D );
            sendChat( 0x0A );
        }
        else if ( k == KeyCtrlS && !config_.sending )
        {
            status( msg::SkippingFile, true );
            skipRequested_ = true;
        }
        else if ( k == KeyEsc )
        {
            if ( link_ )
                link_->setAbort( true );
            if ( !inChatWait_ )
            {
                cutOff_ = true;
                status( msg::UserBreak, true );
                refresh();
                if ( config_.sending && link_ )
                    link_->sendCancel();
            }
            return true;
        }
    }
    return link_ && link_->aborted();
}

void TransferStatus::chatBecameActive()
{
    if ( link_ )
        link_->activateChat();
    if ( screen_ && !chatOpen_ )
        openChatWindow();
}

void TransferStatus::openChatWindow()
{
    chatOpen_ = true;
    screen_->clear();
    screen_->fill( 1, ChatTop, 79, ChatRows, U' ', colour( 6 ) );
    for ( int row = ChatTop; row < ChatTop + ChatRows; ++row )
        screen_->put( 40, row, "│", colour( 6 ) );
    screen_->put( 1, ChatTop - 1, "  Remote                             Chat                               Local  ", colour( 2 ) );
    drawFrame();
    if ( !file_.name.empty() )
        drawValues();
    present();
}

void TransferStatus::sendChat( std::uint8_t character )
{
    if ( !link_ || !link_->chatActive() )
        return;
    if ( !link_->sendChatCharacter( character ) )
        return;
    link_->flush();
    lastChatActivity_ = clock_.now() + 1;
    if ( character != ChatEndCharacter && screen_ )
    {
        showChat( local_, LocalChatColumn, character );
        present();
    }
}

void TransferStatus::chatCharacter( std::uint8_t character )
{
    if ( character == ChatEndCharacter && chatExchanged() )
    {
        if ( link_ )
            link_->setAbort( true );
        chatEnd_ = true;
        return;
    }
    lastChatActivity_ = clock_.now() + 1;
    if ( screen_ && chatOpen_ )
    {
        showChat( remote_, RemoteChatColumn, character );
        present();
    }
}

void TransferStatus::showChat( ChatSide & side, int firstColumn, std::uint8_t character )
{
    const std::uint8_t c = colour( 8 );
    const auto scrollIfNeeded = [&] {
        if ( side.row < ChatRows )
            return;
        for ( int row = ChatTop; row < ChatTop + ChatRows - 1; ++row )
            for ( int col = 0; col < ChatWidth; ++col )
                screen_->putCharacter( firstColumn + col, row, screen_->at( firstColumn + col, row + 1 ).character, c );
        screen_->fill( firstColumn, ChatTop + ChatRows - 1, ChatWidth, 1, U' ', c );
        side.row = ChatRows - 1;
    };
    switch ( character )
    {
    case 0x0C:
        screen_->fill( firstColumn, ChatTop, ChatWidth, ChatRows, U' ', c );
        side = {};
        break;
    case 0x08:
        if ( side.column == 0 && side.row == 0 )
            break;
        if ( side.column == 0 )
        {
            --side.row;
            side.column = ChatWidth - 2;
        }
        else
            --side.column;
        screen_->putCharacter( firstColumn + side.column, ChatTop + side.row, U' ', c );
        break;
    case 0x0D:
        side.column = 0;
        break;
    case 0x0A:
        ++side.row;
        scrollIfNeeded();
        break;
    case 0x07:
        break;
    default:
        if ( side.column >= ChatWidth - 2 && character != ' ' )
        {
            // Word wrap: the word that does not fit moves to the next line.
            int start = side.column;
            while ( start > 10 && screen_->at( firstColumn + start - 1, ChatTop + side.row ).character != U' ' )
                --start;
            std::u32string word;
            if ( start > 10 )
                for ( int col = start; col < side.column; ++col )
                {
                    word += screen_->at( firstColumn + col, ChatTop + side.row ).character;
                    screen_->putCharacter( firstColumn + col, ChatTop + side.row, U' ', c );
                }
            ++side.row;
            side.column = 0;
            scrollIfNeeded();
            for ( char32_t w : word )
                screen_->putCharacter( firstColumn + side.column++, ChatTop + side.row, w, c );
        }
        screen_->putCharacter( firstColumn + side.column, ChatTop + side.row, Cp437ToUnicode( character ), c );
        ++side.column;
        break;
    }
    if ( &side == &local_ )
        screen_->setCursor( CursorPosition{ LocalChatColumn + local_.column, ChatTop + local_.row } );
}

void TransferStatus::endOfTransferChatWait()
{
    if ( !link_ )
        return;
    inChatWait_ = true;
    const bool wasAborted = link_->aborted();
    if ( !wasAborted )
    {
        link_->setRts( true );
        file_.name.clear();
        std::uint32_t shownSeconds = 0xFFFFFFFF;
        while ( !link_->aborted() )
        {
            const std::uint32_t seconds = ( clock_.now() - ( lastChatActivity_ - 1 ) ) / 18;
            if ( seconds >= ChatWaitSeconds || ( seconds >= ChatExtendSeconds && shownSeconds == 0xFFFFFFFF ) )
                break;
            if ( seconds != shownSeconds && screen_ )
            {
                shownSeconds = seconds;
                char count[8];
                std::snprintf( count, sizeof count, "%2u", ChatWaitSeconds - seconds );
                screen_->put( 24, ChatTop - 1,
                              std::string( Say( msg::ChatTimeExtended ) ) + count + std::string( Say( msg::ChatSeconds ) ),
                              colour( 7 ) );
                present();
            }
            else if ( !screen_ )
                shownSeconds = seconds;
            link_->readByte( 1 );
        }
    }
    link_->setAbort( false );
    link_->put( XON );
    link_->flush();
    link_->sendChatCharacter( ChatEndCharacter );
    link_->flush();
    TickWait wait( clock_, ChatEndTicks );
    while ( !chatEnd_ && !wait.expired() )
        link_->readByte( 1 );
    link_->setAbort( wasAborted );
    inChatWait_ = false;
}

void TransferStatus::startFileLog()
{
    file_.logStart = LocalNow();
    file_.logStartTick = clock_.now();
}

void TransferStatus::logLine( char letter, const std::string & name, bool skipped, std::int64_t serial )
{
    if ( config_.logFile.empty() )
        return;
    LogEntry e;
    e.letter = letter;
    e.name = name;
    e.serialNumber = serial;
    e.startPosition = file_.startPosition;
    e.bytesThisTransfer = file_.bytesThisTransfer;
    e.lineSpeed = config_.lineSpeed;
    e.cps = skipped ? 0 : shownCps_;
    e.errors = link_ ? link_->errorCount() : 0;
    if ( e.errors == 0 && UpperCase( std::string( 1, letter ) ) != "Z" )
        e.errors = 1;
    e.flowStops = link_ ? link_->flowStops() : 0;
    e.blockSize = file_.blockSize;
    if ( e.blockSize == 0 )
        for ( e.blockSize = 128; e.blockSize < 1024 && e.blockSize < file_.size; )
            e.blockSize *= 2;
    e.seconds = Rounded( ( clock_.now() - file_.logStartTick ) / TicksPerSecond );
    e.start = file_.logStart;
    if ( config_.ownLogFormat )
    {
        std::error_code ec;
        const std::filesystem::path path = HostPath( name );
        std::string full = PathText( std::filesystem::absolute( path, ec ).lexically_normal() );
        if ( ec )
            full = name;
        if ( UpperCase( PathText( path.filename() ) ) == "$TIME$.T" )
            full = "$time$.t";
        AppendLogLine( config_.logFile, OwnLogLine( e, full ) );
    }
    else
        AppendLogLine( config_.logFile, DszLogLine( e, config_.keepBackslashes ) );
}

void TransferStatus::closingStatus( bool quick, bool beep, bool aborted )
{
    const auto wait = [&]( std::uint32_t ms ) {
        if ( !screen_ )
            return;
        TickWait w( clock_, PauseTicks( ms ) );
        while ( !w.expired() )
            clock_.sleepTick();
    };
    if ( !quick )
        wait( 500 );
    if ( !cutOff_ && !aborted )
    {
        status( exitCode_ == 0 ? msg::Done : msg::TransferAborted, true );
        if ( screen_ )
        {
            drawStatusLine();
            present();
        }
        wait( 800 );
    }
    if ( beep && beeper_ )
    {
        wait( 60 );
        for ( int i = 0; i < 3; ++i )
        {
            beeper_();
            wait( 60 );
        }
    }
}

} // namespace vyk
