// vyk: sends and receives files with Zmodem over a serial line. Start-up, the run and its end.

#include "cli/arguments.hxx"
#include "cli/console.hxx"
#include "cli/help.hxx"
#include "cli/line_open.hxx"
#include "cli/program_name.hxx"
#include "cli/protocol_values.hxx"
#include "cli/startup_checks.hxx"
#include "config/config_block.hxx"
#include "log/log_lines.hxx"
#include "port/controlling_terminal.hxx"
#include "port/host_process.hxx"
#include "port/serial_port.hxx"
#include "screen/terminal_display.hxx"
#include "screen/transfer_status.hxx"
#include "session/transfer.hxx"
#include "text/letter_case.hxx"
#include "text/messages.hxx"
#include "zmodem/link.hxx"

#include <memory>
#include <optional>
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
    if ( const std::optional<int> answered = AnswerLongOption( args, console ) )
        return *answered;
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
    SerialPort port( clock );
    if ( const int portExit = OpenLine( settings, port, clock, console ); portExit != 0 )
        return portExit;

    // The status screen and the keyboard need a terminal that is not the line itself: on the
    // line every byte is the peer's, so there are no keys (no abort, no chat) and no screen.
    std::optional<ControllingTerminal> terminal = port.isControllingTerminal() ? std::nullopt : ControllingTerminal::open();
    std::unique_ptr<TerminalScreen> screen;
    std::unique_ptr<TerminalKeys> keys;
    if ( terminal )
    {
        keys = std::make_unique<TerminalKeys>( *terminal );
        if ( !settings.noWindow )
            screen = std::make_unique<TerminalScreen>( *terminal );
    }
    ProtocolValues protocol = ProtocolValuesFor( settings );
    protocol.chatAllowed = protocol.chatAllowed && screen;

    const std::uint32_t speed = settings.lineSpeed ? settings.lineSpeed : 19200;
    StatusConfig shown;
    shown.sending = settings.mode == Mode::Send;
    shown.batchMode = shown.sending && sendList.files.size() > 1;
    shown.minimumCps = settings.minimumCps;
    shown.timeLimitTicks = settings.timeLimitTicks;
    shown.limitByT = settings.timeLimitByT;
    shown.limitByXt = settings.timeLimitByXt;
    shown.lineSpeed = speed;
    shown.portText = PortName( settings ) + ":" + std::to_string( speed );
    shown.monochrome = settings.monochrome;
    const ScreenConfig colours = ReadConfigBlock( settings.monochrome );
    std::copy( colours.colours.begin(), colours.colours.end(), shown.colours.begin() );
    shown.logFile = settings.logFile;
    shown.ownLogFormat = settings.ownLog;
    shown.keepBackslashes = settings.keepBackslashes;

    int exitCode = 0;
    TransferStatus status( clock, shown, exitCode, screen.get(), keys.get() );
    if ( terminal )
        status.setBeeper( [&terminal] { terminal->beep(); } );
    ZmodemLink link( port, clock, status, protocol.link );
    status.attach( link );
    if ( protocol.escapeAllControl )
        link.escapes().escapeAllControl();
    const TransferOutcome outcome = RunTransfer( settings, protocol, sendList, target, link, status );
    if ( exitCode == 0 )
        exitCode = outcome.exitCode;
    link.flush();
    CloseLine( settings, port );
    status.closingStatus( settings.quickQuit, settings.beep, link.aborted() );
    if ( outcome.remoteTime && settings.ownLog && !settings.logFile.empty() )
        AppendLogLine( settings.logFile, TimeSyncLine( *outcome.remoteTime, clock.now() ) );
    keys.reset();
    screen.reset();
    terminal.reset();

    if ( !noLogo )
        ClosingMessage( console, exitCode );
    return exitCode;
}

} // namespace

int main( int argc, char ** argv )
{
    return Run( argc > 0 ? argv[0] : "vyk", HostArguments( argc, argv ) );
}
