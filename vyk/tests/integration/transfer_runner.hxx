#pragma once
// Two programs joined by the fault relay: vyk with vyk, or vyk with lrzsz's sz or rz. The
// relay runs in the receiving folder, so that rz (which has no target argument) stores there.

#include "run_program.hxx"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vyk::test {

struct Transfer
{
    std::vector<std::string> sender;
    std::vector<std::string> receiver;
    std::vector<std::string> relayOptions; // "--error-rate", "N", ...
    std::string receiveDir;
    int timeoutSeconds = 60;
};

struct TransferResult
{
    int senderExit = -1;
    int receiverExit = -1;
    ProgramResult run;
};

// The relay as a deep, noisy line: 1 MB in flight each way, one byte in 10,000 damaged each way,
// the faults placed by `seed`.
inline std::vector<std::string> DeepNoisyLineOptions( unsigned seed )
{
    return { "--error-rate", "10000", "--buffer-bytes", "1048576", "--seed", std::to_string( seed ) };
}

inline bool LrzszInstalled() { return !std::string_view( LRZSZ_SZ ).empty() && !std::string_view( LRZSZ_RZ ).empty(); }

// The command that starts vyk: this tree's program, or another build of it (vyk.exe under Wine).
using VykCommand = std::vector<std::string>;

inline std::vector<std::string> Vyk( std::vector<std::string> args, const VykCommand & vyk = { VYK_BINARY } )
{
    args.insert( args.begin(), "-q" );
    args.insert( args.begin(), vyk.begin(), vyk.end() );
    return args;
}

inline TransferResult RunTransfer( const Transfer & t )
{
    ProgramRun run;
    run.args = { FAULT_RELAY, "--timeout", std::to_string( t.timeoutSeconds ) };
    run.args.insert( run.args.end(), t.relayOptions.begin(), t.relayOptions.end() );
    run.args.push_back( "--" );
    run.args.insert( run.args.end(), t.sender.begin(), t.sender.end() );
    run.args.push_back( "--" );
    run.args.insert( run.args.end(), t.receiver.begin(), t.receiver.end() );
    run.workingDir = t.receiveDir;
    // lrzsz sends file times in UTC, vyk in local time: one zone for both keeps them equal.
    run.env = { "VYK_COM2=-", "TZ=UTC" };
    run.timeoutSeconds = t.timeoutSeconds + 15;
    TransferResult r;
    r.run = RunProgram( run );
    if ( const std::size_t at = r.run.out.rfind( "A=" ); at != std::string::npos )
        std::sscanf( r.run.out.c_str() + at, "A=%d B=%d", &r.senderExit, &r.receiverExit );
    return r;
}

// `text` against `pattern`: "#" stands for one digit, "*" for any run of characters.
inline bool Matches( std::string_view text, std::string_view pattern )
{
    if ( pattern.empty() )
        return text.empty();
    if ( pattern[0] == '*' )
    {
        for ( std::size_t skip = 0; skip <= text.size(); ++skip )
            if ( Matches( text.substr( skip ), pattern.substr( 1 ) ) )
                return true;
        return false;
    }
    if ( text.empty() )
        return false;
    const bool same = pattern[0] == '#' ? ( text[0] >= '0' && text[0] <= '9' ) : text[0] == pattern[0];
    return same && Matches( text.substr( 1 ), pattern.substr( 1 ) );
}

inline std::string RandomBytes( std::size_t n, unsigned seed )
{
    std::mt19937 random( seed );
    std::string s( n, '\0' );
    for ( char & c : s )
        c = static_cast<char>( random() );
    return s;
}

inline std::string EveryByteValue()
{
    std::string s;
    for ( int round = 0; round < 4; ++round )
        for ( int b = 0; b < 256; ++b )
            s += static_cast<char>( b );
    // The sequences the escaping treats specially: "@" before CR, ZDLE runs, XON/XOFF.
    s += "@\r@\x8d\x18\x18\x18\x18\x18\x11\x13\x91\x93**\x18"
         "B";
    return s;
}

inline void SetTime( const std::string & path, int yearsAgo )
{
    std::filesystem::last_write_time( path,
                                      std::filesystem::file_time_type::clock::now() - std::chrono::hours( 24 * 365 * yearsAgo ) );
}

} // namespace vyk::test
