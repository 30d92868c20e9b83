/*
 * Runs a program in a child process, feeds its standard input and collects its two outputs, its
 * exit code and whether it ran out of time. RunProgram() forks; the child puts the pipes on its
 * standard streams and executes the program, while the parent serves all pipes in one poll loop.
 * Taking them one after the other could block both sides as soon as a pipe is full. Failures
 * before the fork are thrown, those in the child show as exit code 126 or 127. The remaining
 * functions are the POSIX side of helpers for temporary folders, names and the environment.
 */
#include "run_program.hxx"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char ** environ;

namespace
{
void SetNonBlocking( int fd ) { fcntl( fd, F_SETFL, fcntl( fd, F_GETFL ) | O_NONBLOCK ); }
}

ProgramResult RunProgram( const ProgramRun & run )
{
    int inPipe[ 2 ], outPipe[ 2 ], errPipe[ 2 ];
    if ( pipe( inPipe ) || pipe( outPipe ) || pipe( errPipe ) )
        throw std::runtime_error( "pipe failed" );

    pid_t pid = fork();
    if ( pid < 0 )
        throw std::runtime_error( "fork failed" );
    if ( 0 == pid )
    {
        int in = run.inputFile.empty() ? inPipe[ 0 ] : open( run.inputFile.c_str(), O_RDONLY );
        if ( in < 0 )
            _exit( 126 );
        dup2( in, 0 );
        dup2( outPipe[ 1 ], 1 );
        dup2( errPipe[ 1 ], 2 );
        // The child must not keep the write end of its own input pipe, or it would never see the
        // end of its input.
        for ( int fd : { inPipe[ 0 ], inPipe[ 1 ], outPipe[ 0 ], outPipe[ 1 ], errPipe[ 0 ], errPipe[ 1 ] } )
            close( fd );
        setsid(); // no controlling terminal: the program must not touch the developer's tty
        if ( !run.workingDir.empty() && chdir( run.workingDir.c_str() ) )
            _exit( 126 );
        // putenv keeps the pointer it is given, so each entry needs a copy that stays alive.
        for ( const auto & e : run.env )
            putenv( strdup( e.c_str() ) );
        std::vector<char *> argv;
        for ( const auto & a : run.args )
            argv.push_back( const_cast<char *>( a.c_str() ) );
        argv.push_back( nullptr );
        // execve does not search PATH, so the first argument has to be the program's path. It
        // returns only on failure.
        execve( argv[ 0 ], argv.data(), environ );
        _exit( 127 );
    }

    close( inPipe[ 0 ] );
    // While the parent held these write ends, its reads would never report the end of the output.
    close( outPipe[ 1 ] );
    close( errPipe[ 1 ] );
    SetNonBlocking( inPipe[ 1 ] );
    SetNonBlocking( outPipe[ 0 ] );
    SetNonBlocking( errPipe[ 0 ] );
    // A program may exit without reading all its input; the write then fails with EPIPE instead of
    // killing the test process.
    signal( SIGPIPE, SIG_IGN );

    ProgramResult result;
    size_t written = 0;
    int inFd = inPipe[ 1 ];
    if ( run.input.empty() )
    {
        close( inFd );
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    // One deadline for the whole loop, on a clock that does not jump when the system time is set.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( run.timeoutSeconds );

    while ( outOpen || errOpen )
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>( deadline - std::chrono::steady_clock::now() ).count();
        if ( left <= 0 )
        {
            result.timedOut = true;
            // Output read so far is kept. The killed child is still collected by waitpid below
            // and, if the signal ended it, gives 128 + 9 = 137.
            kill( pid, SIGKILL );
            break;
        }
        pollfd fds[ 3 ];
        int n = 0;
        // Only open pipes are put into fds, so their places shift; -1 marks a pipe that is not
        // polled this time.
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if ( outOpen )
        {
            outIdx = n;
            fds[ n++ ] = { outPipe[ 0 ], POLLIN, 0 };
        }
        if ( errOpen )
        {
            errIdx = n;
            fds[ n++ ] = { errPipe[ 0 ], POLLIN, 0 };
        }
        if ( inFd >= 0 )
        {
            inIdx = n;
            fds[ n++ ] = { inFd, POLLOUT, 0 };
        }
        if ( poll( fds, n, (int) std::min<long long>( left, 1000 ) ) < 0 && EINTR != errno )
            break;

        char buf[ 65536 ];
        auto drain = [ & ]( int idx, int fd, std::string & into, bool & open ) {
            // POLLHUP can arrive while data is still in the pipe, so it leads to a read as well;
            // only a read of 0 bytes or a real error closes the stream.
            if ( idx < 0 || !( fds[ idx ].revents & ( POLLIN | POLLHUP | POLLERR ) ) )
                return;
            ssize_t got = read( fd, buf, sizeof buf );
            if ( got > 0 )
                into.append( buf, (size_t) got );
            else if ( 0 == got || ( EAGAIN != errno && EINTR != errno ) )
                open = false;
        };
        drain( outIdx, outPipe[ 0 ], result.out, outOpen );
        drain( errIdx, errPipe[ 0 ], result.err, errOpen );
        if ( inIdx >= 0 && ( fds[ inIdx ].revents & ( POLLOUT | POLLERR | POLLHUP ) ) )
        {
            ssize_t put = write( inFd, run.input.data() + written, run.input.size() - written );
            if ( put > 0 )
                written += (size_t) put;
            // Closing the pipe after the last byte is what tells the program that its input has
            // ended. EAGAIN only means the pipe is full, so the rest waits for the next round.
            if ( ( put < 0 && EAGAIN != errno ) || written == run.input.size() )
            {
                close( inFd );
                inFd = -1;
            }
        }
    }

    if ( inFd >= 0 )
        close( inFd );
    close( outPipe[ 0 ] );
    close( errPipe[ 0 ] );

    int status = 0;
    waitpid( pid, &status, 0 );
    if ( WIFEXITED( status ) )
        result.exitCode = WEXITSTATUS( status );
    else if ( WIFSIGNALED( status ) )
        result.exitCode = 128 + WTERMSIG( status );
    return result;
}

TempDir::TempDir()
{
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real
    // folder name afterwards.
    std::string pattern = ( std::filesystem::temp_directory_path() / "dostest-XXXXXX" ).string();
    if ( !mkdtemp( pattern.data() ) )
        throw std::runtime_error( "mkdtemp failed" );
    dir = pattern;
}

std::string ShownHostPath( const std::string & path ) { return path; }

// The host's own name is ignored here and the generated one is used.
std::string DosShortName( const std::string &, const std::string & generated ) { return generated; }

bool HostIsWindows() { return false; }

void SetEnvironmentValue( const std::string & name, const std::optional<std::string> & value )
{
    // No value removes the variable, while an empty string leaves it set but empty.
    if ( value )
        setenv( name.c_str(), value->c_str(), 1 );
    else
        unsetenv( name.c_str() );
}
