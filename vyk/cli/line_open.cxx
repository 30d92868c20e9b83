#include "cli/line_open.hxx"

#include "port/port_setup.hxx"
#include "text/messages.hxx"

#include <algorithm>
#include <cstdio>

namespace vyk {

namespace {

constexpr int PortErrorExitCode = 2;

void DriverError( Console & console, const std::string & text ) { console.line( "<UART> Fehler: " + text ); }

void SleepTicks( TickClock & clock, std::uint32_t changes )
{
    while ( changes-- > 0 )
        clock.sleepTick();
}

int PortError( const TextPair & text, const Settings & settings, SerialPort & port, TickClock & clock, Console & console )
{
    console.white( std::string( Say( text ) ) + PortName( settings ) + "\a" );
    console.line();
    CloseLine( settings, port );
    console.flush();
    if ( console.isTerminal() )
        SleepTicks( clock, PauseTicks( 2000 ) );
    return PortErrorExitCode;
}

} // namespace

std::string PortName( const Settings & settings )
{
    if ( settings.portAddress == 0 )
        return "COM" + std::to_string( settings.portNumber );
    char text[16];
    std::snprintf( text, sizeof text, "%03X,%u", static_cast<unsigned>( settings.portAddress ),
                   static_cast<unsigned>( settings.portIrq ) );
    return text;
}

int OpenLine( Settings & settings, SerialPort & port, TickClock & clock, Console & console )
{
    const int number = settings.portNumber;
    if ( !PortNumberSupported( number, settings.fossil ) )
    {
        DriverError( console, "ungültige Schnittstellennummer" );
        DriverError( console, "Schnittstelle " + std::to_string( number ) + " (noch) nicht unterstützt!" );
    }
    else
    {
        std::string failure;
        if ( !port.open( PortDevicePath( number ), failure ) )
            DriverError( console, "Schnittstelle " + std::to_string( number ) + " (noch) nicht unterstützt! (" + failure + ")" );
    }
    if ( port.isOpen() )
    {
        if ( settings.lineSpeed == 0 && port.currentSpeed() != 0 )
            settings.lineSpeed = std::max<std::uint32_t>( 300, port.currentSpeed() );
        port.setLine( settings.lineSpeed, !settings.noCtsFlow );
    }
    // A serial line's modem signals settle after the open. A pipe, a socket or a pseudo terminal
    // has none, and the terminal of the session that started us is long settled: the first
    // byte then goes out at once.
    if ( !port.isOpen() || ( port.hasModemLines() && !port.isControllingTerminal() ) )
        SleepTicks( clock, PauseTicks( 200 ) );
    // A line that could not be opened has no carrier, whatever "-d" says.
    if ( !port.isOpen() || ( !settings.ignoreCarrier && !port.carrier() ) )
        return PortError( msg::NoCarrierOn, settings, port, clock, console );
    if ( !settings.noCtsFlow )
    {
        for ( int attempt = 0; attempt < 5 && !port.cts(); ++attempt )
            SleepTicks( clock, PauseTicks( 200 ) );
        if ( !port.cts() )
            return PortError( msg::CtsLowOn, settings, port, clock, console );
    }
    return 0;
}

void CloseLine( const Settings & settings, SerialPort & port ) { port.close( settings.dropDtrOnExit ); }

} // namespace vyk
