#pragma once
// A peer program (lrzsz's sz or rz) whose standard input and output are one end of a socket
// pair; the other end is the test's serial line.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vyk::test {

class PeerProcess
{
public:
    // Starts `args` in `workingDir`; `lineFd()` is then the test's end of the line.
    PeerProcess( const std::vector<std::string> & args, const std::string & workingDir )
    {
        int fds[2];
        if ( socketpair( AF_UNIX, SOCK_STREAM, 0, fds ) != 0 )
            return;
        pid_ = fork();
        if ( pid_ == 0 )
        {
            dup2( fds[1], STDIN_FILENO );
            dup2( fds[1], STDOUT_FILENO );
            const int null = open( "/dev/null", O_WRONLY );
            dup2( null, STDERR_FILENO );
            close( fds[0] );
            close( fds[1] );
            if ( chdir( workingDir.c_str() ) != 0 )
                _exit( 126 );
            std::vector<char *> argv;
            for ( const std::string & a : args )
                argv.push_back( const_cast<char *>( a.c_str() ) );
            argv.push_back( nullptr );
            execv( argv[0], argv.data() );
            _exit( 127 );
        }
        close( fds[1] );
        fd_ = fds[0];
    }
    ~PeerProcess()
    {
        if ( pid_ > 0 && exitCode_ < 0 )
        {
            kill( pid_, SIGKILL );
            waitpid( pid_, nullptr, 0 );
        }
        if ( fd_ >= 0 )
            close( fd_ );
    }
    PeerProcess( const PeerProcess & ) = delete;
    PeerProcess & operator=( const PeerProcess & ) = delete;

    int lineFd() const { return fd_; }

    // Exit code, or -1 when the peer has not ended within `seconds` (it is then killed).
    int wait( int seconds = 30 )
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( seconds );
        while ( std::chrono::steady_clock::now() < deadline )
        {
            int status = 0;
            if ( waitpid( pid_, &status, WNOHANG ) == pid_ )
                return exitCode_ = WIFEXITED( status ) ? WEXITSTATUS( status ) : 128 + WTERMSIG( status );
            std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    int exitCode_ = -1;
};

} // namespace vyk::test
