// Child processes on Windows: pipes for the three standard handles, a job object that ends the
// child and whatever it started when the time runs out, and no console for the child.

#include "run_program.hxx"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include <windows.h>

namespace
{
std::wstring Wide( const std::string & text )
{
    // A length of 0 is an error to MultiByteToWideChar, hence the early return. The first call
    // below only measures; since the length is passed explicitly, no terminator is counted.
    if ( text.empty() )
        return {};
    int length = MultiByteToWideChar( CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0 );
    std::wstring wide( (size_t) length, L'\0' );
    MultiByteToWideChar( CP_UTF8, 0, text.data(), (int) text.size(), wide.data(), length );
    return wide;
}

std::string Narrow( const std::wstring & wide )
{
    if ( wide.empty() )
        return {};
    int length = WideCharToMultiByte( CP_UTF8, 0, wide.data(), (int) wide.size(), nullptr, 0, nullptr, nullptr );
    std::string text( (size_t) length, '\0' );
    WideCharToMultiByte( CP_UTF8, 0, wide.data(), (int) wide.size(), text.data(), length, nullptr, nullptr );
    return text;
}

// One argument as the C run-time's command-line parser splits it back: quotes around it when
// it has blanks or quotes, and backslashes doubled where a quote follows them.
std::wstring QuotedArgument( const std::wstring & arg )
{
    // An empty argument must still get its quotes, or it would vanish from the command line.
    // Backslashes alone need none: C:\a\b passes unchanged.
    if ( !arg.empty() && std::wstring::npos == arg.find_first_of( L" \t\n\v\"" ) )
        return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for ( wchar_t c : arg )
    {
        if ( L'\\' == c )
        {
            backslashes++;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: a\"b is
        // written a\\\"b. Before another character they stay as they are.
        quoted.append( L'"' == c ? 2 * backslashes + 1 : backslashes, L'\\' );
        backslashes = 0;
        quoted.push_back( c );
    }
    quoted.append( 2 * backslashes, L'\\' );
    quoted.push_back( L'"' );
    return quoted;
}

std::wstring CommandLine( const std::vector<std::string> & args )
{
    std::wstring line;
    for ( const std::string & arg : args )
    {
        if ( !line.empty() )
            line.push_back( L' ' );
        line += QuotedArgument( Wide( arg ) );
    }
    return line;
}

std::wstring NameOf( const std::wstring & entry )
{
    // Entries such as "=C:=C:\dir" keep the drive's current folder: their name starts with '='.
    return entry.substr( 0, entry.find( L'=', 1 ) );
}

// Windows variable names ignore case, so Path and PATH are one variable; the ordinal comparison
// keeps this independent of the locale.
bool SameName( const std::wstring & a, const std::wstring & b )
{
    return CSTR_EQUAL == CompareStringOrdinal( a.data(), (int) a.size(), b.data(), (int) b.size(), TRUE );
}

// This process's environment with `extra` set on top, sorted by name as CreateProcessW wants it.
std::wstring EnvironmentBlock( const std::vector<std::string> & extra )
{
    std::vector<std::wstring> entries;
    wchar_t * strings = GetEnvironmentStringsW();
    for ( const wchar_t * p = strings; *p; p += wcslen( p ) + 1 )
        entries.emplace_back( p );
    FreeEnvironmentStringsW( strings );
    for ( const std::string & setting : extra )
    {
        std::wstring entry = Wide( setting );
        std::wstring name = NameOf( entry );
        // Removing the old entry first keeps each name set by `extra` in the block once; of two
        // settings for the same name, the later one wins.
        std::erase_if( entries, [ & ]( const std::wstring & e ) { return SameName( NameOf( e ), name ); } );
        entries.push_back( entry );
    }
    std::sort( entries.begin(), entries.end(), []( const std::wstring & a, const std::wstring & b ) {
        std::wstring x = NameOf( a ), y = NameOf( b );
        return CSTR_LESS_THAN == CompareStringOrdinal( x.data(), (int) x.size(), y.data(), (int) y.size(), TRUE );
    } );
    std::wstring block;
    for ( const std::wstring & e : entries )
        block += e + L'\0';
    // Every entry carries its own terminator, and this additional one marks the end of the block.
    block.push_back( L'\0' );
    return block;
}

// Sole owner of a Windows handle, closed on destruction; null means that it holds nothing.
class Handle
{
public:
    // CreateFileW reports failure as INVALID_HANDLE_VALUE but CreateJobObjectW as null. Folding
    // both into null lets callers test get() alone.
    explicit Handle( HANDLE h = nullptr ) : h_( INVALID_HANDLE_VALUE == h ? nullptr : h ) {}
    ~Handle() { reset(); }
    Handle( const Handle & ) = delete;
    Handle & operator=( const Handle & ) = delete;
    HANDLE get() const { return h_; }
    HANDLE * put()
    {
        // The caller is about to overwrite the handle, so the old one has to be closed first.
        reset();
        return &h_;
    }
    void reset()
    {
        if ( h_ )
            CloseHandle( h_ );
        h_ = nullptr;
    }

private:
    HANDLE h_;
};

// A pipe whose child end is inherited and whose parent end is not.
void MakePipe( Handle & read, Handle & write, bool childReads )
{
    SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
    if ( !CreatePipe( read.put(), write.put(), &inherit, 0 ) )
        throw std::runtime_error( "CreatePipe failed" );
    // Both ends are created inheritable, so the parent's has to lose the flag. A child that
    // inherited the write end of its own input would never see that input end.
    SetHandleInformation( childReads ? write.get() : read.get(), HANDLE_FLAG_INHERIT, 0 );
}

HANDLE OpenInheritable( const std::string & path )
{
    SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
    return CreateFileW( Wide( path ).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr );
}

void Drain( HANDLE pipe, std::string & into )
{
    char buf[ 65536 ];
    DWORD got = 0;
    // Blocks until data comes, and ends when ReadFile fails because the last write end of the pipe
    // was closed.
    while ( ::ReadFile( pipe, buf, sizeof buf, &got, nullptr ) && got > 0 )
        into.append( buf, got );
}

// Exit code of a child ended at the deadline, as the POSIX side reports SIGKILL.
constexpr UINT KilledExitCode = 128 + 9;
} // namespace

// Starts the child, feeds and drains its pipes on three threads at once, and waits for both
// outputs to end or for the deadline. The outputs need separate readers: a child blocked on a full
// error pipe would never finish the output that a single reader was waiting for. Failures before
// the child runs give 126 (input file not opened) or 127 (process not started); failed pipes or
// job objects throw.
ProgramResult RunProgram( const ProgramRun & run )
{
    ProgramResult result;
    Handle inRead, inWrite, outRead, outWrite, errRead, errWrite;
    MakePipe( inRead, inWrite, true );
    MakePipe( outRead, outWrite, false );
    MakePipe( errRead, errWrite, false );

    Handle inFile( run.inputFile.empty() ? nullptr : OpenInheritable( run.inputFile ) );
    if ( !run.inputFile.empty() && !inFile.get() )
    {
        result.exitCode = 126;
        return result;
    }

    Handle job( CreateJobObjectW( nullptr, nullptr ) );
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // The job handle closes when this function returns, which also ends processes the child left
    // running in the job.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if ( !job.get() || !SetInformationJobObject( job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits ) )
        throw std::runtime_error( "job object failed" );

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inFile.get() ? inFile.get() : inRead.get();
    startup.hStdOutput = outWrite.get();
    startup.hStdError = errWrite.get();
    std::wstring application = Wide( run.args.at( 0 ) );
    std::wstring commandLine = CommandLine( run.args );
    std::wstring folder = Wide( run.workingDir );
    std::wstring environment = run.env.empty() ? std::wstring() : EnvironmentBlock( run.env );
    PROCESS_INFORMATION process = {};
    // No console, as the POSIX side starts the child without a controlling terminal.
    DWORD flags = CREATE_SUSPENDED | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT;
    // CreateProcessW may write into the command line, so it gets a modifiable buffer. A null
    // environment or folder means that the child takes over this process's own.
    if ( !CreateProcessW( application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                          environment.empty() ? nullptr : environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup,
                          &process ) )
    {
        result.exitCode = 127;
        return result;
    }
    Handle child( process.hProcess ), thread( process.hThread );
    // The child is still suspended here; anything it started before joining the job would escape
    // the job's termination.
    AssignProcessToJobObject( job.get(), child.get() );
    ResumeThread( thread.get() );
    // Only the child holds its ends now: the pipes end when it does.
    inRead.reset();
    inFile.reset();
    outWrite.reset();
    errWrite.reset();

    std::mutex mutex;
    std::condition_variable changed;
    // Output pipes still being read, guarded by `mutex`. It reaches 0 once nobody holds their
    // write ends, so a grandchild that inherited one keeps the wait going.
    int open = 2;
    auto reader = [ & ]( HANDLE pipe, std::string & into ) {
        Drain( pipe, into );
        std::lock_guard<std::mutex> lock( mutex );
        open--;
        changed.notify_one();
    };
    std::thread outThread( reader, outRead.get(), std::ref( result.out ) );
    std::thread errThread( reader, errRead.get(), std::ref( result.err ) );
    // Writing has its own thread because a child that does not read its input blocks the writer
    // once the pipe is full.
    std::thread inThread( [ & ] {
        const char * data = run.input.data();
        size_t left = run.input.size();
        DWORD put = 0;
        while ( left > 0 && ::WriteFile( inWrite.get(), data, (DWORD) std::min<size_t>( left, 65536 ), &put, nullptr ) )
        {
            data += put;
            left -= put;
        }
        // Closing the last write end is what gives the child its end of input.
        inWrite.reset();
    } );

    {
        std::unique_lock<std::mutex> lock( mutex );
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( run.timeoutSeconds );
        // The predicate is tested under the lock before sleeping, so readers that finished earlier
        // are not missed.
        if ( !changed.wait_until( lock, deadline, [ & ] { return 0 == open; } ) )
            result.timedOut = true;
    }
    // Ending the whole job also closes pipe ends held by grandchildren, which lets the joins below
    // return.
    if ( result.timedOut && !TerminateJobObject( job.get(), KilledExitCode ) )
        TerminateProcess( child.get(), KilledExitCode );
    outThread.join();
    errThread.join();
    inThread.join();

    // The pipes can close shortly before the process is gone, and until then GetExitCodeProcess
    // would report STILL_ACTIVE (259).
    WaitForSingleObject( child.get(), INFINITE );
    DWORD code = 0;
    GetExitCodeProcess( child.get(), &code );
    // Exception codes turn negative here: 0xC0000005 becomes -1073741819.
    result.exitCode = (int) code;
    return result;
}

TempDir::TempDir()
{
    wchar_t temp[ MAX_PATH + 1 ];
    DWORD length = GetTempPathW( MAX_PATH + 1, temp );
    if ( 0 == length || length > MAX_PATH )
        throw std::runtime_error( "GetTempPathW failed" );
    std::mt19937 random( std::random_device {}() ^ GetCurrentProcessId() );
    for ( int attempt = 0; attempt < 100; attempt++ )
    {
        std::wstring candidate = std::wstring( temp, length ) + L"dostest-" + std::to_wstring( random() % 1000000 );
        // Creation fails if the folder exists, so success proves that it is new and belongs to
        // this object.
        if ( CreateDirectoryW( candidate.c_str(), nullptr ) )
        {
            dir = Narrow( candidate );
            return;
        }
        // Only a name collision is worth another try; other errors would meet the next candidate
        // too.
        if ( ERROR_ALREADY_EXISTS != GetLastError() )
            break;
    }
    throw std::runtime_error( "CreateDirectoryW failed" );
}

std::string ShownHostPath( const std::string & path )
{
    std::string shown = path;
    std::replace( shown.begin(), shown.end(), '/', '\\' );
    return shown;
}

std::string DosShortName( const std::string & hostPath, const std::string & generated )
{
    std::wstring longPath = Wide( ShownHostPath( hostPath ) );
    wchar_t shortPath[ 32768 ];
    // The file must already exist, since the call looks it up on the volume; on failure the
    // generated alias is used.
    DWORD length = GetShortPathNameW( longPath.c_str(), shortPath, 32768 );
    if ( 0 == length || length >= 32768 )
        return generated;
    std::string name = Narrow( std::wstring( shortPath, length ) );
    name = name.substr( name.find_last_of( '\\' ) + 1 );
    std::string longName = hostPath.substr( hostPath.find_last_of( "/\\" ) + 1 );
    // Compared before upper-casing, so a file called readme.txt with no separate short name yields
    // `generated`.
    if ( name == longName )
        return generated; // no short name of the volume's own
    std::transform( name.begin(), name.end(), name.begin(), []( unsigned char c ) { return (char) std::toupper( c ); } );
    return name;
}

bool HostIsWindows() { return true; }

void SetEnvironmentValue( const std::string & name, const std::optional<std::string> & value )
{
    // The C run-time's copy, which getenv reads, and the process's own, which children get.
    const std::wstring wideName = Wide( name );
    const std::wstring wideValue = value ? Wide( *value ) : std::wstring();
    // An empty string removes the variable from the run-time's copy, while SetEnvironmentVariableW
    // removes it only on null; a present but empty value therefore stays visible to children.
    _wputenv_s( wideName.c_str(), wideValue.c_str() );
    SetEnvironmentVariableW( wideName.c_str(), value ? wideValue.c_str() : nullptr );
}
