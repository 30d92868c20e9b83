// vyk: sends and receives files with Zmodem over a serial line. Start-up, the run and its end.

#include "cli/arguments.hxx"
#include "cli/console.hxx"
#include "cli/help.hxx"
#include "cli/line_open.hxx"
#include "cli/program_name.hxx"
#include "cli/protocol_values.hxx"
#include "cli/startup_checks.hxx"
#include "config/config_block.hxx"
#include "port/posix_serial_port.hxx"
#include "session/transfer.hxx"
#include "text/letter_case.hxx"
#include "text/messages.hxx"
#include "zmodem/link.hxx"

#include <string>
#include <vector>

namespace {

using namespace vyk;

constexpr int ParameterErrorExitCode = 9;

bool NoLogoAmong( const std::vector<std::string> & args )
{
    for ( const std::string & a : args )
        if ( LowerCase( a ) == "-nologo" || LowerCase( a ) == "/nologo" )
            return true;
    return false;
}

int EndWithHint( Console & console )
{
    console.line();
    console.line( Say( msg::HintLine ) );
    console.readingPause( 2000 );
    return ParameterErrorExitCode;
}

void ClosingMessage( Console & console, int exitCode )
{
    if ( exitCode == 0 )
    {
        console.line( Say( msg::TransferSuccessful ) );
        return;
    }
    std::string text = std::string( Say( msg::TransferAborted ) ) + " (Errorlevel " + std::to_string( exitCode ) + ")";
    if ( CurrentLanguage() == Language::English )
        text += ".";
    console.line( text );
}

int Run( const std::string & programPath, const std::vector<std::string> & args )
{
    SetLanguage( ReadConfigBlock( false ).english ? Language::English : Language::German );
    Console console;
    const bool noLogo = NoLogoAmong( args );
    if ( !noLogo )
        ShowBanner( console );

    Settings settings;
    settings.mode = ModeFromProgramName( programPath );
    if ( args.empty() && settings.mode != Mode::Receive )
    {
        console.settle( false );
        return ShowHelp( console );
    }

    SendList sendList;
    ReceiveTarget target;
    ArgumentProcessor arguments( settings, sendList, target, console, TicksSinceMidnight() );
    for ( const std::string & a : args )
    {
        arguments.process( a );
        if ( arguments.helpRequested() )
        {
            console.settle( false );
            return ShowHelp( console );
        }
    }
    arguments.finish();
    console.settle( PortDevicePath( settings.portNumber ) == "-" );
    if ( arguments.errorRecorded() )
        return EndWithHint( console );
    if ( !RunStartupChecks( settings, sendList, console ) )
        return EndWithHint( console );
    if ( !arguments.logSwitchGiven() )
        ChooseLogFromEnvironment( settings );
    console.flush();

    MonotonicTicks clock;
    PosixSerialPort port( clock );
    if ( const int portExit = OpenLine( settings, port, clock, console ); portExit != 0 )
        return portExit;

    LinkEvents events;
    const ProtocolValues protocol = ProtocolValuesFor( settings );
    ZmodemLink link( port, clock, events, protocol.link );
    if ( protocol.escapeAllControl )
        link.escapes().escapeAllControl();
    const int exitCode = RunTransfer( protocol, settings.mode, sendList, link );
    link.flush();
    CloseLine( settings, port );

    if ( !noLogo )
        ClosingMessage( console, exitCode );
    return exitCode;
}

} // namespace

int main( int argc, char ** argv )
{
    const std::vector<std::string> args( argv + 1, argv + argc );
    return Run( argc > 0 ? argv[0] : "vyk", args );
}
