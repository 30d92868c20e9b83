#include "port/serial_port.hxx"

#include "port/windows/console_events.hxx"
#include "port/windows/stream_reader.hxx"
#include "port/windows/wide_text.hxx"
#include "text/letter_case.hxx"

#include <algorithm>
#include <windows.h>

namespace vyk {

namespace {

constexpr DWORD OneTickMs = 55;

constexpr std::uint32_t Speeds[] = { 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200 };

// The port's state to put back if a console event ends the program while it is open.
HANDLE s_restoreHandle = INVALID_HANDLE_VALUE;
DCB s_restoreState{};

void RestorePort()
{
    if ( s_restoreHandle != INVALID_HANDLE_VALUE )
        SetCommState( s_restoreHandle, &s_restoreState );
}

std::string SystemMessage( DWORD error )
{
    wchar_t * text = nullptr;
    FormatMessageW( FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                    reinterpret_cast<wchar_t *>( &text ), 0, nullptr );
    std::string message = text ? Narrow( text ) : "error " + std::to_string( error );
    LocalFree( text );
    while ( !message.empty() && ( message.back() == '\n' || message.back() == '\r' || message.back() == '.' ) )
        message.pop_back();
    return message;
}

// "COM12" is a device only as "\\.\COM12"; other names are used as they are.
std::wstring DeviceName( const std::string & path )
{
    const bool plainComName = path.size() > 3 && UpperCase( path.substr( 0, 3 ) ) == "COM" &&
        std::all_of( path.begin() + 3, path.end(), []( char c ) { return c >= '0' && c <= '9'; } );
    return Widen( plainComName ? "\\\\.\\" + path : path );
}

} // namespace

struct SerialPort::Host
{
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    bool owns = false;
    // A serial device, driven through the communications API.
    bool device = false;
    bool rtsByDriver = false;
    DCB savedState{};
    COMMTIMEOUTS savedTimeouts{};
    // Any other stream: read by a thread of its own, as a pipe cannot be waited on.
    std::shared_ptr<StreamReader> reader;
    bool consoleInput = false;
    DWORD savedConsoleMode = 0;
};

std::string DefaultPortDevice( int number ) { return "COM" + std::to_string( number ); }

SerialPort::SerialPort( TickClock & clock ) : clock_( clock ), host_( std::make_unique<Host>() ) {}

SerialPort::~SerialPort()
{
    if ( isOpen() )
        close( false );
}

bool SerialPort::open( const std::string & devicePath, std::string & failure )
{
    if ( devicePath == "-" )
    {
        adopt( reinterpret_cast<HostStream>( GetStdHandle( STD_INPUT_HANDLE ) ),
               reinterpret_cast<HostStream>( GetStdHandle( STD_OUTPUT_HANDLE ) ) );
        return true;
    }
    const HANDLE h = CreateFileW( DeviceName( devicePath ).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr );
    if ( h == INVALID_HANDLE_VALUE )
    {
        failure = devicePath + ": " + SystemMessage( GetLastError() );
        return false;
    }
    DCB state{};
    state.DCBlength = sizeof state;
    COMMTIMEOUTS timeouts{};
    if ( !GetCommState( h, &state ) || !GetCommTimeouts( h, &timeouts ) )
    {
        CloseHandle( h );
        failure = devicePath + ": not a serial device";
        return false;
    }
    host_->in = host_->out = h;
    host_->owns = true;
    host_->device = true;
    host_->savedState = state;
    host_->savedTimeouts = timeouts;
    open_ = true;
    hungUp_ = false;
    controllingTerminal_ = false;
    DWORD lines = 0;
    // A pseudo terminal behind a port (Wine's, or a virtual port) may have no modem lines: it
    // then counts as a line with carrier and CTS.
    hasModemLines_ = GetCommModemStatus( h, &lines ) != 0;
    // A read waits at most a tick for a first byte and ends as soon as the bytes pause. (The
    // documented "return at once" form, MAXDWORD/MAXDWORD/n, takes the whole n ms under Wine.)
    COMMTIMEOUTS waits{};
    waits.ReadIntervalTimeout = 1;
    waits.ReadTotalTimeoutMultiplier = 0;
    waits.ReadTotalTimeoutConstant = OneTickMs;
    SetCommTimeouts( h, &waits );
    SetupComm( h, 16384, 16384 );
    s_restoreHandle = h;
    s_restoreState = state;
    RestoreOnConsoleEvent( RestorePort );
    return true;
}

void SerialPort::adopt( HostStream in, HostStream out )
{
    host_->in = reinterpret_cast<HANDLE>( in );
    host_->out = reinterpret_cast<HANDLE>( out );
    host_->owns = false;
    host_->device = false;
    open_ = true;
    hungUp_ = false;
    hasModemLines_ = false;
    // The console as the line: the user's session, with the peer at its far end. Its bytes
    // come raw.
    host_->consoleInput = GetConsoleMode( host_->in, &host_->savedConsoleMode ) != 0;
    controllingTerminal_ = host_->consoleInput;
    if ( host_->consoleInput )
        SetConsoleMode( host_->in, 0 );
    host_->reader = StreamReader::Start( host_->in );
}

void SerialPort::close( bool dropDtr )
{
    if ( !isOpen() )
        return;
    if ( host_->device )
    {
        FlushFileBuffers( host_->out );
        SetCommState( host_->in, &host_->savedState );
        SetCommTimeouts( host_->in, &host_->savedTimeouts );
        if ( dropDtr && hasModemLines_ )
            EscapeCommFunction( host_->in, CLRDTR );
        s_restoreHandle = INVALID_HANDLE_VALUE;
        ForgetConsoleEventRestore( RestorePort );
    }
    if ( host_->consoleInput )
        SetConsoleMode( host_->in, host_->savedConsoleMode );
    if ( host_->owns )
        CloseHandle( host_->in );
    // A reader blocked on its stream stays so until the stream ends or the program does.
    host_->reader.reset();
    host_->in = host_->out = INVALID_HANDLE_VALUE;
    host_->device = host_->owns = host_->consoleInput = false;
    open_ = false;
    controllingTerminal_ = false;
}

std::uint32_t SerialPort::currentSpeed() const
{
    DCB state{};
    state.DCBlength = sizeof state;
    if ( !host_->device || !GetCommState( host_->in, &state ) )
        return 0;
    return std::find( std::begin( Speeds ), std::end( Speeds ), state.BaudRate ) != std::end( Speeds ) ? state.BaudRate : 0;
}

bool SerialPort::setLine( std::uint32_t bitsPerSecond, bool hardwareFlow )
{
    if ( !host_->device )
        return true;
    DCB state{};
    state.DCBlength = sizeof state;
    GetCommState( host_->in, &state );
    if ( bitsPerSecond != 0 )
    {
        if ( std::find( std::begin( Speeds ), std::end( Speeds ), bitsPerSecond ) == std::end( Speeds ) )
            return false;
        state.BaudRate = bitsPerSecond;
    }
    state.fBinary = TRUE;
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.fParity = FALSE;
    state.StopBits = ONESTOPBIT;
    // XON and XOFF are the protocol's to handle: the driver passes them on.
    state.fOutX = state.fInX = FALSE;
    state.fNull = FALSE;
    state.fErrorChar = FALSE;
    state.fAbortOnError = FALSE;
    state.fDsrSensitivity = FALSE;
    state.fOutxDsrFlow = FALSE;
    state.fOutxCtsFlow = hardwareFlow ? TRUE : FALSE;
    state.fDtrControl = DTR_CONTROL_ENABLE;
    // With flow control the driver lowers RTS itself when its buffer fills.
    state.fRtsControl = hardwareFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    host_->rtsByDriver = hardwareFlow;
    SetCommState( host_->in, &state );
    return true;
}

void SerialPort::refill()
{
    if ( hungUp_ || !open_ )
        return;
    const std::span<std::uint8_t> area = ring_.refillArea();
    if ( host_->reader )
    {
        const std::size_t n = host_->reader->take( area );
        if ( n > 0 )
            ring_.commit( n );
        else if ( host_->reader->ended() )
            hungUp_ = true;
        return;
    }
    DWORD errors = 0;
    COMSTAT status{};
    if ( !ClearCommError( host_->in, &errors, &status ) )
    {
        hungUp_ = true;
        return;
    }
    if ( status.cbInQue == 0 )
        return;
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>( std::min<std::size_t>( area.size(), status.cbInQue ) );
    if ( ReadFile( host_->in, area.data(), wanted, &n, nullptr ) && n > 0 )
        ring_.commit( n );
}

void SerialPort::sendBlock( std::span<const std::uint8_t> bytes )
{
    while ( !bytes.empty() && !hungUp_ && open_ )
    {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>( std::min<std::size_t>( bytes.size(), 1 << 20 ) );
        if ( !WriteFile( host_->out, bytes.data(), chunk, &n, nullptr ) )
        {
            hungUp_ = true;
            return;
        }
        bytes = bytes.subspan( n );
    }
}

bool SerialPort::carrier()
{
    if ( !isOpen() )
        return false;
    if ( !hasModemLines_ )
        return !hungUp_ || !ring_.empty();
    DWORD lines = 0;
    GetCommModemStatus( host_->in, &lines );
    return ( lines & MS_RLSD_ON ) != 0;
}

bool SerialPort::cts()
{
    if ( !isOpen() )
        return false;
    if ( !hasModemLines_ )
        return true; // a pipe's writes wait while it is full
    DWORD lines = 0;
    GetCommModemStatus( host_->in, &lines );
    return ( lines & MS_CTS_ON ) != 0;
}

void SerialPort::setDtr( bool on )
{
    if ( hasModemLines_ )
        EscapeCommFunction( host_->in, on ? SETDTR : CLRDTR );
}

void SerialPort::setRts( bool on )
{
    if ( hasModemLines_ && !host_->rtsByDriver )
        EscapeCommFunction( host_->in, on ? SETRTS : CLRRTS );
}

void SerialPort::sendBreak()
{
    if ( !host_->device )
        return;
    SetCommBreak( host_->out );
    // About two ticks: the first tick change may come at once.
    clock_.sleepTick();
    clock_.sleepTick();
    ClearCommBreak( host_->out );
}

void SerialPort::releaseTimeSlice()
{
    if ( !ring_.empty() || !open_ )
        return;
    if ( hungUp_ )
    {
        Sleep( OneTickMs );
        return;
    }
    if ( host_->reader )
    {
        host_->reader->waitForBytes( OneTickMs );
        return;
    }
    // Returns with the first bytes to arrive, or after a tick.
    const std::span<std::uint8_t> area = ring_.refillArea();
    DWORD n = 0;
    if ( !ReadFile( host_->in, area.data(), static_cast<DWORD>( area.size() ), &n, nullptr ) )
        hungUp_ = true;
    else if ( n > 0 )
        ring_.commit( n );
}

void SerialPort::waitForCts()
{
    // A modem line gives no wake-up for CTS to wait on: look again shortly.
    constexpr DWORD CtsPollMs = 5;
    Sleep( CtsPollMs );
}

} // namespace vyk
