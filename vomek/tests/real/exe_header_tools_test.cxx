// EXEMOD and EXEFIX of the 4.0 build tools show and change the header of an .EXE we lay
// down byte by byte, which still runs afterwards.

#include "dos_root.hxx"

#include <cstdint>
#include <sstream>

namespace
{

// The program's image: push cs; pop ds; mov dx,000Eh; mov ah,9; int 21h; mov ax,4C05h;
// int 21h; then the message at offset 0Eh.
const std::string image = std::string( "\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21\xB8\x05\x4C\xCD\x21", 14 ) + "Header test\r\n$";

void PutWord( std::string & bytes, size_t offset, uint16_t value )
{
    bytes[ offset ] = static_cast<char>( value & 0xFF );
    bytes[ offset + 1 ] = static_cast<char>( value >> 8 );
}

// A header of two paragraphs with no relocations: 16 paragraphs at least beyond the image,
// as many as there are at most, the stack at 0000:0100 and the start at 0000:0000.
std::string ExeFile()
{
    std::string exe( 32, '\0' );
    const uint16_t size = static_cast<uint16_t>( exe.size() + image.size() );
    exe[ 0 ] = 'M';
    exe[ 1 ] = 'Z';
    PutWord( exe, 0x02, size % 512 );
    PutWord( exe, 0x04, ( size + 511 ) / 512 );
    PutWord( exe, 0x08, 2 );
    PutWord( exe, 0x0A, 0x0010 );
    PutWord( exe, 0x0C, 0xFFFF );
    PutWord( exe, 0x10, 0x0100 );
    PutWord( exe, 0x18, 0x001C );
    return exe + image;
}

uint16_t WordAt( const std::string & bytes, size_t offset )
{
    return static_cast<uint16_t>( static_cast<unsigned char>( bytes[ offset ] ) |
                                  static_cast<unsigned char>( bytes[ offset + 1 ] ) << 8 );
}

// The words that follow `label` on its line of EXEMOD's table, or nothing.
std::vector<std::string> Fields( const std::string & table, const std::string & label )
{
    std::istringstream lines( table );
    std::string line;
    while ( std::getline( lines, line ) )
        if ( 0 == line.rfind( label, 0 ) )
        {
            std::istringstream words( line.substr( label.size() ) );
            std::vector<std::string> fields;
            for ( std::string word; words >> word; )
                fields.push_back( word );
            return fields;
        }
    return {};
}

using Words = std::vector<std::string>;

class RealExeHeaderTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DOS_PROGRAMS();
        root.Install( "msdos-4.0-tools", "EXEMOD.EXE", "ExeMod.exe" );
        root.Install( "msdos-4.0-tools", "EXEFIX.EXE", "exefix.exe" );
        root.Write( "Prog.Exe", ExeFile() );
    }

    // The header with the words at the given offsets changed, for comparing whole headers.
    static std::string Changed( std::initializer_list<std::pair<size_t, uint16_t>> words )
    {
        std::string exe = ExeFile();
        for ( const auto & [ offset, value ] : words )
            PutWord( exe, offset, value );
        return exe;
    }

    void ExpectStillRuns()
    {
        ProgramResult run = root.Run( {}, { "prog" } );
        EXPECT_EQ( 5, run.exitCode );
        EXPECT_EQ( "Header test\r\n", run.out );
    }

    RealDosRoot root;
};

TEST_F( RealExeHeaderTools, ExemodShowsEachHeaderField )
{
    ProgramResult r = root.Run( {}, { "exemod", "prog.exe" } );
    EXPECT_EQ( 0, r.exitCode ) << r.err;
    EXPECT_EQ( ( Words { "3C", "60" } ), Fields( r.out, ".EXE size (bytes)" ) ) << r.out;
    EXPECT_EQ( ( Words { "11C", "284" } ), Fields( r.out, "Minimum load size (bytes)" ) ) << "the image and 16 paragraphs";
    EXPECT_EQ( ( Words { "0", "0" } ), Fields( r.out, "Overlay number" ) );
    EXPECT_EQ( ( Words { "0000:0000" } ), Fields( r.out, "Initial CS:IP" ) );
    EXPECT_EQ( ( Words { "0000:0100", "256" } ), Fields( r.out, "Initial SS:SP" ) );
    EXPECT_EQ( ( Words { "10", "16" } ), Fields( r.out, "Minimum allocation (para)" ) );
    EXPECT_EQ( ( Words { "FFFF", "65535" } ), Fields( r.out, "Maximum allocation (para)" ) );
    EXPECT_EQ( ( Words { "2", "2" } ), Fields( r.out, "Header size (para)" ) );
    EXPECT_EQ( ( Words { "1C", "28" } ), Fields( r.out, "Relocation table offset" ) );
    EXPECT_EQ( ( Words { "0", "0" } ), Fields( r.out, "Relocation entries" ) );
    EXPECT_EQ( ExeFile(), root.Read( "prog.exe" ) ) << "showing changes nothing";
}

TEST_F( RealExeHeaderTools, ExemodMaxChangesOnlyTheMaximumAllocation )
{
    ProgramResult change = root.Run( {}, { "exemod", "prog.exe", "/max", "20" } );
    EXPECT_EQ( 0, change.exitCode ) << change.out;
    EXPECT_EQ( Changed( { { 0x0C, 0x0020 } } ), root.Read( "prog.exe" ) );

    ProgramResult show = root.Run( {}, { "exemod", "prog.exe" } );
    EXPECT_EQ( ( Words { "20", "32" } ), Fields( show.out, "Maximum allocation (para)" ) ) << show.out;
    ExpectStillRuns();
}

TEST_F( RealExeHeaderTools, ExefixSetsTheMaximumAndMinimumAllocation )
{
    ProgramResult r = root.Run( {}, { "exefix", "prog.exe", "300", "20" } );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_EQ( "", r.out );
    EXPECT_EQ( Changed( { { 0x0A, 0x0020 }, { 0x0C, 0x0300 } } ), root.Read( "prog.exe" ) );
    ExpectStillRuns();
}

TEST_F( RealExeHeaderTools, ExefixWarnsOfAMinimumBelowTheStack )
{
    ProgramResult r = root.Run( {}, { "exefix", "prog.exe", "300", "1" } );
    EXPECT_NE( std::string::npos, r.out.find( "exefix: min < stack" ) ) << r.out;
    EXPECT_EQ( 0x0300, WordAt( root.Read( "prog.exe" ), 0x0C ) );
    ExpectStillRuns();
}

TEST_F( RealExeHeaderTools, ExefixWithoutArgumentsShowsItsUsage )
{
    ProgramResult r = root.Run( {}, { "exefix" } );
    EXPECT_NE( std::string::npos, r.out.find( "usage: exefix <file> <max-alloc> <min-alloc>" ) ) << r.out;
    EXPECT_NE( 0, r.exitCode );
    EXPECT_EQ( ExeFile(), root.Read( "prog.exe" ) );
}

}
