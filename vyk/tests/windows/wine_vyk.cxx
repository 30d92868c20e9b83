#include "wine_vyk.hxx"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vyk::test {

LineProgram::LineProgram( const std::vector<std::string> & args, const std::string & workingDir,
                          const std::vector<std::string> & links )
{
    pid_ = fork();
    if ( pid_ == 0 )
    {
        // A group of its own, so that the end takes the programs it runs along; and none of the
        // test's output, which ctest waits on until every holder has gone.
        setpgid( 0, 0 );
        const int null = open( "/dev/null", O_RDWR );
        for ( int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO } )
            dup2( null, fd );
        if ( chdir( workingDir.c_str() ) != 0 )
            _exit( 126 );
        std::vector<char *> argv;
        for ( const std::string & a : args )
            argv.push_back( const_cast<char *>( a.c_str() ) );
        argv.push_back( nullptr );
        execv( argv[0], argv.data() );
        _exit( 127 );
    }
    const auto exist = [&] {
        for ( const std::string & link : links )
            if ( !std::filesystem::exists( link ) )
                return false;
        return true;
    };
    for ( int i = 0; i < 500 && !exist(); ++i )
        std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
    ready_ = exist();
}

LineProgram::~LineProgram()
{
    if ( pid_ <= 0 )
        return;
    kill( -pid_, SIGKILL );
    waitpid( pid_, nullptr, 0 );
}

WineComPort::WineComPort( int number, const std::string & device )
    : link_( std::string( WINE_PREFIX ) + "/dosdevices/com" + std::to_string( number ) )
{
    std::error_code ec;
    std::filesystem::remove( link_, ec ); // left by a run that was killed
    std::filesystem::create_symlink( device, link_, ec );
    mapped_ = !ec;
}

WineComPort::~WineComPort()
{
    std::error_code ec;
    std::filesystem::remove( link_, ec );
}

} // namespace vyk::test
