#pragma once
// Processing of the arguments, strictly from left to right: parameter files, switches, mode
// words, file names to send and the receive target. Errors are written at once and marked.

#include "cli/console.hxx"
#include "cli/settings.hxx"
#include "text/text_pair.hxx"

#include <cstdint>
#include <string>

namespace vyk {

class ArgumentProcessor
{
public:
    ArgumentProcessor( Settings & settings, SendList & sendList, ReceiveTarget & target, Console & console,
                       std::uint32_t ticksSinceMidnight );

    void process( const std::string & argument );
    // After the last argument: the missing-mode check.
    void finish();
    bool errorRecorded() const { return error_; }
    bool helpRequested() const { return help_; }
    bool logSwitchGiven() const { return logSwitch_; }

private:
    void processArgument( const std::string & argument, int depth );
    void processParameterFile( const std::string & argument, int depth );
    void processName( const std::string & argument );
    bool processSwitch( const std::string & original );
    void recordError( const TextPair & text, const std::string & detail = {} );

    Settings & settings_;
    SendList & sendList_;
    ReceiveTarget & target_;
    Console & console_;
    std::uint32_t now_;
    bool error_ = false;
    bool help_ = false;
    bool logSwitch_ = false;
    bool targetSeen_ = false;
};

} // namespace vyk
