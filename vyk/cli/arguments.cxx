#include "cli/arguments.hxx"

#include "cli/file_names.hxx"
#include "cli/send_list.hxx"
#include "cli/time_limit.hxx"
#include "port/host_file.hxx"
#include "text/letter_case.hxx"
#include "text/messages.hxx"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <system_error>

namespace vyk {

namespace {

// A parameter file naming itself, directly or through others, would never end.
constexpr int MaxParameterFileDepth = 16;

bool StartsWith( std::string_view text, std::string_view prefix ) { return text.substr( 0, prefix.size() ) == prefix; }

// On this host "/" also begins every absolute path: such an argument is a name when it has a
// further "/" or names something that exists, and a switch ("/nologo") otherwise.
bool IsAbsolutePath( const std::string & argument )
{
    std::error_code ec;
    return argument.find( '/', 1 ) != std::string::npos || std::filesystem::exists( HostPath( argument ), ec );
}

struct FlagSwitch
{
    std::string_view name;
    std::function<void( Settings & )> apply;
};

const FlagSwitch s_flagSwitches[] = {
    { "beep", []( Settings & s ) { s.beep = true; } },
    { "d", []( Settings & s ) { s.ignoreCarrier = true; } },
    { "dv", []( Settings & s ) { s.desqView = true; } },
    { "dtr", []( Settings & s ) { s.dropDtrOnExit = true; } },
    { "e", []( Settings & s ) { s.escapeAllControl = true; } },
    { "f", []( Settings & s ) { s.fossil = true; } },
    { "h", []( Settings & s ) { s.noCtsFlow = true; } },
    { "m", []( Settings & s ) { s.monochrome = true; } },
    { "n", []( Settings & s ) { s.fifo = false; } },
    { "nochat", []( Settings & s ) { s.chatAllowed = false; } },
    { "nologo", []( Settings & s ) { s.noLogo = true; } },
    { "nowin",
      []( Settings & s ) {
          s.noWindow = true;
          s.chatAllowed = false;
      } },
    { "o", []( Settings & s ) { s.overwriteMode = 1; } },
    { "oo", []( Settings & s ) { s.secondZfin = true; } },
    { "os2", []( Settings & s ) { s.idleMethod = IdleMethod::Os2Wait; } },
    { "os2a", []( Settings & s ) { s.idleMethod = IdleMethod::Os2Wait; } },
    { "os2b", []( Settings & s ) { s.idleMethod = IdleMethod::DosIdle; } },
    { "os2c", []( Settings & s ) { s.idleMethod = IdleMethod::Halt; } },
    { "os2d", []( Settings & s ) { s.idleMethod = IdleMethod::Multiplex; } },
    { "p", []( Settings & s ) { s.fullPaths = true; } },
    { "q", []( Settings & s ) { s.quickQuit = true; } },
    { "r", []( Settings & s ) { s.crashRecovery = false; } },
    { "rts", []( Settings & s ) { s.lowerRtsDuringDiskIo = true; } },
    { "s", []( Settings & s ) { s.subdirectories = true; } },
    { "ts", []( Settings & s ) { s.timeSync = true; } },
    { "w", []( Settings & s ) { s.warnings = false; } },
    { "16", []( Settings & s ) { s.crc16Only = true; } },
    { "\\", []( Settings & s ) { s.keepBackslashes = true; } },
};

bool ApplyPort( Settings & s, std::string_view value )
{
    const std::size_t comma = value.find( ',' );
    if ( comma == std::string_view::npos )
    {
        const std::uint64_t n = ParseNumber( value );
        if ( n < 1 || n > 255 )
            return false;
        s.portNumber = static_cast<int>( n );
        return true;
    }
    const std::string_view hex = value.substr( 0, comma );
    std::uint32_t address = 0;
    for ( char c : hex )
    {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if ( digit < 0 || address > 0xFFF )
            return false;
        address = address * 16 + static_cast<std::uint32_t>( digit );
    }
    const std::uint64_t irq = ParseNumber( value.substr( comma + 1 ) );
    if ( address == 0 || irq < 1 || irq > 15 )
        return false;
    s.portNumber = 2;
    s.portAddress = static_cast<std::uint16_t>( address );
    s.portIrq = static_cast<std::uint8_t>( irq );
    return true;
}

bool ApplySpeed( Settings & s, std::string_view value )
{
    const std::uint64_t n = ParseNumber( value );
    if ( n < 300 || 115200 % n != 0 )
        return false;
    s.lineSpeed = static_cast<std::uint32_t>( n );
    return true;
}

void ApplyTimeout( Settings & s, std::string_view value )
{
    const std::uint64_t n = ( ParseNumber( value ) + 9 ) / 10 * 10;
    s.timeoutSeconds = static_cast<std::uint16_t>( std::clamp<std::uint64_t>( n, 30, 600 ) );
}

void ApplyBlocks( Settings & s, std::string_view value )
{
    s.blocks8k = true;
    const std::uint64_t n = ParseNumber( value );
    if ( n == 1 || n == 2 || n == 4 || n == 8 )
        s.startBlockSize = static_cast<std::uint16_t>( n * 1024 );
}

} // namespace

ArgumentProcessor::ArgumentProcessor( Settings & settings, SendList & sendList, ReceiveTarget & target, Console & console,
                                      std::uint32_t ticksSinceMidnight )
    : settings_( settings ), sendList_( sendList ), target_( target ), console_( console ), now_( ticksSinceMidnight )
{
}

void ArgumentProcessor::recordError( const TextPair & text, const std::string & detail )
{
    console_.white( std::string( Say( text ) ) + detail );
    console_.line();
    error_ = true;
}

void ArgumentProcessor::process( const std::string & argument ) { processArgument( argument, 0 ); }

void ArgumentProcessor::finish()
{
    if ( settings_.mode == Mode::None )
        recordError( msg::MissingMode );
}

void ArgumentProcessor::processArgument( const std::string & argument, int depth )
{
    if ( argument.size() > 1 && argument[0] == '@' )
        processParameterFile( argument, depth );
    else if ( !argument.empty() && ( argument[0] == '-' || ( argument[0] == '/' && !IsAbsolutePath( argument ) ) ) )
    {
        if ( !processSwitch( argument ) )
            recordError( msg::IllegalSwitch, argument );
    }
    else
        processName( argument );
}

void ArgumentProcessor::processParameterFile( const std::string & argument, int depth )
{
    const std::string name = argument.substr( 1 );
    if ( depth >= MaxParameterFileDepth )
    {
        recordError( msg::NestedTooDeeply, name );
        return;
    }
    std::ifstream file( HostPath( name ), std::ios::binary );
    if ( !file )
    {
        recordError( msg::FileNotFound, name );
        return;
    }
    std::string line;
    while ( std::getline( file, line ) )
    {
        while ( !line.empty() && ( line.back() == '\r' || line.back() == '\n' ) )
            line.pop_back();
        if ( line.empty() || line[0] == ';' )
            continue;
        processArgument( line, depth + 1 );
    }
}

void ArgumentProcessor::processName( const std::string & argument )
{
    switch ( settings_.mode )
    {
    case Mode::None:
        if ( argument == "s" || argument == "sz" )
            settings_.mode = Mode::Send;
        else if ( argument == "r" || argument == "rz" )
            settings_.mode = Mode::Receive;
        else
            recordError( msg::IllegalParameter, argument );
        return;
    case Mode::Send:
        AddToSendList( sendList_, argument, settings_.subdirectories, console_ );
        return;
    case Mode::Receive:
        if ( targetSeen_ )
        {
            recordError( msg::IllegalParameter, argument );
            return;
        }
        targetSeen_ = true;
        if ( auto target = ReceiveTargetFor( argument ) )
            target_ = *target;
        else
            recordError( msg::IllegalTarget, argument );
        return;
    }
}

// The switch name is matched without regard to case; values that name files or directories
// keep their case, as this host's file names are case-sensitive.
bool ArgumentProcessor::processSwitch( const std::string & original )
{
    const std::string raw = original.substr( 1 );
    const std::string s = LowerCase( raw );
    Settings & set = settings_;

    for ( const FlagSwitch & flag : s_flagSwitches )
        if ( s == flag.name )
        {
            flag.apply( set );
            return true;
        }
    if ( s == "?" )
    {
        help_ = true;
        return true;
    }
    if ( StartsWith( s, "fmx:" ) || StartsWith( s, "fm:" ) )
    {
        set.anyDayBundles = StartsWith( s, "fmx:" );
        set.fidoMailPath = raw.substr( set.anyDayBundles ? 4 : 3 );
        return true;
    }
    if ( StartsWith( s, "ld" ) || StartsWith( s, "lz" ) )
    {
        const bool dsz = s[1] == 'd';
        const std::string name = raw.substr( 2 );
        logSwitch_ = true;
        if ( !IsValidLogName( name ) )
        {
            recordError( dsz ? msg::InvalidDszLog : msg::InvalidVykLog );
            return true;
        }
        set.logFile = name;
        ( dsz ? set.dszLog : set.ownLog ) = true;
        return true;
    }
    if ( StartsWith( s, "tl" ) )
    {
        set.fifoTriggerLevel = static_cast<std::uint8_t>( std::min<std::uint64_t>( 255, ParseNumber( s.substr( 2 ) ) ) );
        set.fifoTriggerLevelGiven = true;
        return true;
    }
    if ( StartsWith( s, "ti" ) )
    {
        ApplyTimeout( set, s.substr( 2 ) );
        return true;
    }
    if ( StartsWith( s, "xt" ) || StartsWith( s, "t" ) )
    {
        const bool extended = s[0] == 'x';
        if ( extended ? set.timeLimitByT : set.timeLimitByXt )
            recordError( msg::TimeFormsCombined );
        ( extended ? set.timeLimitByXt : set.timeLimitByT ) = true;
        set.timeLimitTicks = TimeLimitTicks( s.substr( extended ? 2 : 1 ), now_ );
        return true;
    }
    if ( StartsWith( s, "o" ) && s.size() == 2 )
    {
        set.overwriteMode = static_cast<std::uint8_t>( std::min<std::uint64_t>( 3, ParseNumber( s.substr( 1 ) ) ) );
        return true;
    }
    if ( StartsWith( s, "i" ) )
    {
        const std::uint64_t kb = ParseNumber( s.substr( 1 ) );
        set.largestFileBytes = kb == 0 ? NoSizeLimit
                                       : static_cast<std::uint32_t>( std::min<std::uint64_t>( NoSizeLimit, kb * 1024 ) );
        return true;
    }
    if ( StartsWith( s, "z" ) )
    {
        set.minimumCps = static_cast<std::uint16_t>( std::min<std::uint64_t>( 65535, ParseNumber( s.substr( 1 ) ) ) );
        return true;
    }
    if ( StartsWith( s, "8" ) )
    {
        ApplyBlocks( set, s.substr( 1 ) );
        return true;
    }
    if ( StartsWith( s, "c" ) )
        return ApplyPort( set, s.substr( 1 ) );
    if ( StartsWith( s, "b" ) )
        return ApplySpeed( set, s.substr( 1 ) );
    return false;
}

} // namespace vyk
