#include "dos_root.hxx"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

bool SameIgnoringCase( const std::string & a, const std::string & b )
{
    return a.size() == b.size() && std::equal( a.begin(), a.end(), b.begin(), []( char x, char y ) {
               return std::tolower( static_cast<unsigned char>( x ) ) == std::tolower( static_cast<unsigned char>( y ) );
           } );
}

}

std::string DosProgramsFolder()
{
    const std::string folder = std::string( SHARED_DATA_DIR ) + "/dosprogs";
    return fs::is_directory( folder + "/msdos-2.0" ) ? folder : std::string();
}

void RealDosRoot::Install( const std::string & set, const std::string & program, const std::string & as )
{
    fs::path to = fs::path( root.path() ) / as;
    fs::create_directories( to.parent_path() );
    fs::copy_file( DosProgramsFolder() + "/" + set + "/" + program, to, fs::copy_options::overwrite_existing );
}

void RealDosRoot::InstallTree( const std::string & set, const std::string & folder, const std::string & as )
{
    fs::path to = fs::path( root.path() ) / as;
    fs::create_directories( to );
    fs::copy( DosProgramsFolder() + "/" + set + "/" + folder, to,
              fs::copy_options::recursive | fs::copy_options::overwrite_existing );
}

void RealDosRoot::InstallFixture( const std::string & name, const std::string & as )
{
    fs::path to = fs::path( root.path() ) / as;
    fs::create_directories( to.parent_path() );
    fs::copy_file( std::string( DOS_FIXTURE_DIR ) + "/" + name, to, fs::copy_options::overwrite_existing );
}

namespace
{
ProgramRun VomekRun( const std::string & root, const std::vector<std::string> & options,
                     const std::vector<std::string> & programAndArgs, const std::string & below, int timeoutSeconds )
{
    ProgramRun run;
    run.args = { VOMEK_BINARY, "-c", "-r:" + root };
    run.args.insert( run.args.end(), options.begin(), options.end() );
    run.args.insert( run.args.end(), programAndArgs.begin(), programAndArgs.end() );
    run.workingDir = root + ( below.empty() ? "" : "/" + below );
    run.timeoutSeconds = timeoutSeconds;
    return run;
}
} // namespace

ProgramResult RealDosRoot::Run( const std::vector<std::string> & options, const std::vector<std::string> & programAndArgs,
                                const std::string & input, const std::string & below, int timeoutSeconds )
{
    ProgramRun run = VomekRun( root.path(), options, programAndArgs, below, timeoutSeconds );
    run.input = input;
    return RunProgram( run );
}

ProgramResult RealDosRoot::RunWithInputFile( const std::vector<std::string> & programAndArgs, const std::string & inputFile )
{
    ProgramRun run = VomekRun( root.path(), {}, programAndArgs, "", 60 );
    run.inputFile = Host( inputFile );
    return RunProgram( run );
}

void RealDosRoot::Write( const std::string & name, const std::string & content ) const
{
    fs::path to = fs::path( root.path() ) / name;
    fs::create_directories( to.parent_path() );
    WriteFile( to.string(), content );
}

void RealDosRoot::MakeFolder( const std::string & name ) const { fs::create_directories( fs::path( root.path() ) / name ); }

std::string RealDosRoot::Found( const std::string & name ) const
{
    fs::path at( root.path() );
    for ( const fs::path & part : fs::path( name ) )
    {
        std::error_code error;
        fs::path match;
        for ( const fs::directory_entry & entry : fs::directory_iterator( at, error ) )
            if ( SameIgnoringCase( entry.path().filename().string(), part.string() ) )
                match = entry.path();
        if ( match.empty() )
            return {};
        at = match;
    }
    return fs::is_regular_file( at ) ? at.string() : std::string();
}

std::string Dos( const std::string & text )
{
    std::string out;
    for ( char c : text )
    {
        if ( '\n' == c )
            out += '\r';
        out += c;
    }
    return out;
}
