#pragma once
// Opening the line for the transfer and closing it afterwards.

#include "cli/console.hxx"
#include "cli/settings.hxx"
#include "port/serial_port.hxx"

#include <string>

namespace vyk {

// "COM" and the number, or the address as three hex digits, "," and the IRQ ("3E8,5").
std::string PortName( const Settings & settings );

// Opens and sets up the port, then waits for carrier and CTS. On success returns 0 (and may
// fill in the line speed); otherwise reports and returns the exit code (2), the port closed.
int OpenLine( Settings & settings, SerialPort & port, TickClock & clock, Console & console );

void CloseLine( const Settings & settings, SerialPort & port );

} // namespace vyk
