#pragma once
// vyk.exe of the Windows tree, run under Wine by this tree's tests, with Linux programs (lrzsz,
// socat, the fault relay, tmux) around it. Wine runs in the Windows tree's prefix; a COM port of
// that prefix is a link in its dosdevices folder, which Wine reads on every open, so a test maps
// a port of its own without restarting the Wine server that other tests share.

#include "../integration/transfer_cases.hxx"
#include "tmux_server.hxx"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyk::test {

// Why these tests cannot run here; empty when they can.
inline std::string WindowsSkipReason()
{
    if ( FindOnPath( "wine" ).empty() )
        return "wine is not installed";
    if ( !FileExists( VYK_WINDOWS_BINARY ) )
        return "no " VYK_WINDOWS_BINARY " (make windows builds it)";
    return "";
}

// The same file as a Windows user names it: Wine shows this machine's root as drive Z:.
inline std::string WindowsPath( const std::string & path )
{
    std::string windows = "Z:" + path;
    for ( char & c : windows )
        if ( c == '/' )
            c = '\\';
    return windows;
}

// A tmux pane for Wine's console. Wine writes the console to the terminal in the encoding of the
// Unix locale, and without one that exists it drops the accents of every letter.
inline const TmuxTerminal WineConsole = { 80, 25, { "LC_ALL=C.UTF-8" } };

inline VykProgram VykExe() { return { { WINE_RUN, VYK_WINDOWS_BINARY }, WindowsPath }; }

// Skips without vyk.exe or Wine, and makes the prefix before a test times anything: the first
// Wine start in a fresh tree takes a while.
class WineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if ( const std::string reason = WindowsSkipReason(); !reason.empty() )
            GTEST_SKIP() << reason;
        ProgramRun run;
        run.args = { WINE_RUN, "cmd", "/c", "exit" };
        run.timeoutSeconds = 240;
        const ProgramResult r = RunProgram( run );
        ASSERT_EQ( r.exitCode, 0 ) << "Wine did not start\n" << r.err;
    }
};

// A Linux program that makes the line (socat, or the fault relay around it), run in
// `workingDir` while the object lives; ready() once each of `links`, the pseudo terminals it
// makes, exists.
class LineProgram
{
public:
    LineProgram( const std::vector<std::string> & args, const std::string & workingDir, const std::vector<std::string> & links );
    ~LineProgram();
    LineProgram( const LineProgram & ) = delete;
    LineProgram & operator=( const LineProgram & ) = delete;
    bool ready() const { return ready_; }

private:
    int pid_ = -1;
    bool ready_ = false;
};

// COM`number` of the Wine prefix standing for `device` while the object lives.
class WineComPort
{
public:
    WineComPort( int number, const std::string & device );
    ~WineComPort();
    WineComPort( const WineComPort & ) = delete;
    WineComPort & operator=( const WineComPort & ) = delete;
    bool mapped() const { return mapped_; }

private:
    std::string link_;
    bool mapped_ = false;
};

} // namespace vyk::test
