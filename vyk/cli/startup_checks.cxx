#include "cli/startup_checks.hxx"

#include "cli/file_names.hxx"
#include "port/host_file.hxx"
#include "port/host_process.hxx"
#include "port/port_setup.hxx"
#include "text/messages.hxx"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vyk {

namespace {

class CheckReport
{
public:
    CheckReport( Console & console, bool warnings ) : console_( console ), warnings_( warnings ) {}

    void warning( const TextPair & text )
    {
        if ( !warnings_ )
            return;
        console_.white( std::string( Say( msg::Warning ) ) + std::string( Say( text ) ) );
        console_.line();
        console_.line();
    }
    void error( const TextPair & text )
    {
        console_.white( std::string( Say( msg::Error ) ) + "\a" + std::string( Say( text ) ) );
        console_.line();
        console_.line();
        failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    Console & console_;
    bool warnings_;
    bool failed_ = false;
};

} // namespace

bool RunStartupChecks( Settings & s, const SendList & sendList, Console & console )
{
    CheckReport report( console, s.warnings );
    if ( s.portNumber == 0 && s.portAddress == 0 )
        report.error( msg::NoPort );
    else if ( s.portNumber > LastPlainPort && !s.fossil )
        report.error( msg::NeedFossil );
    else if ( s.mode == Mode::Send && sendList.files.empty() )
        report.warning( msg::NoFilesToSend );
    if ( report.failed() )
        return false;
    if ( s.fossil && !FossilPresent() )
        report.error( msg::NoFossil );
    else if ( s.fifoTriggerLevel != 2 && s.fifoTriggerLevel != 4 && s.fifoTriggerLevel != 8 && s.fifoTriggerLevel != 14 )
        report.error( msg::IllegalTriggerLevel );
    else if ( s.idleMethod != IdleMethod::None && s.desqView )
        report.error( msg::Os2WithDv );
    if ( report.failed() )
        return false;
    if ( s.idleMethod != IdleMethod::None )
    {
        // Never OS/2 on this host: waits give the processor away through poll anyway.
        report.warning( msg::NoOs2 );
        s.idleMethod = IdleMethod::None;
    }
    // The DOS hardware switches do nothing on this host: each says so once, unless a warning
    // above already says that it is ignored.
    if ( s.desqView )
        report.warning( msg::NoDesqViewHere );
    if ( s.fossil && !s.fifo )
        report.warning( msg::SwitchNIgnored );
    else if ( !s.fifo )
        report.warning( msg::NoFifoSwitchHere );
    if ( ( s.fossil || !s.fifo ) && s.fifoTriggerLevel != 8 )
        report.warning( msg::SwitchTlIgnored );
    else if ( s.fifoTriggerLevelGiven )
        report.warning( msg::NoTriggerLevelHere );
    if ( s.portAddress != 0 )
        report.warning( msg::NoPortAddressHere );
    std::error_code ec;
    if ( !s.fidoMailPath.empty() && !std::filesystem::is_directory( HostPath( s.fidoMailPath ), ec ) )
        report.warning( msg::IllegalMailPath );
    return true;
}

void ChooseLogFromEnvironment( Settings & s )
{
    if ( const std::optional<std::string> dsz = HostEnvironment( "DSZLOG" ); dsz && IsValidLogName( *dsz ) )
    {
        s.logFile = *dsz;
        s.dszLog = true;
    }
    if ( const std::optional<std::string> own = HostEnvironment( "VYKLOG" ); own && IsValidLogName( *own ) )
    {
        s.logFile = *own;
        s.ownLog = true;
    }
}

} // namespace vyk
