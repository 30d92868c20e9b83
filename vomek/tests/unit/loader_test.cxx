#include "machine_test_state.hxx"

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "dos/int21.hxx"
#include "host/host_files.hxx"
#include "loader/dos_formats.hxx"
#include "loader/loader.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct MZ
{
    ExeHeader head {};
    std::vector<ExeRelocation> relocations;
    std::vector<uint8_t> image;
};

void Put16( std::vector<uint8_t> & bytes, size_t at, uint16_t value )
{
    if ( bytes.size() < at + 2 )
        bytes.resize( at + 2 );
    bytes[ at ] = (uint8_t) value;
    bytes[ at + 1 ] = (uint8_t) ( value >> 8 );
}

// A consistent MZ file: header and relocation table in two paragraphs, then the image.
MZ MakeExe( size_t imageBytes )
{
    MZ exe;
    exe.image.assign( imageBytes, 0x90 );
    exe.head.signature = 0x5a4d;
    exe.head.header_paragraphs = 4;
    exe.head.reloc_table_offset = 0x1c;
    exe.head.max_extra_paragraphs = 0xffff;
    exe.head.sp = 0x100;
    return exe;
}

std::vector<uint8_t> Serialize( MZ exe, bool fixSizes = true )
{
    if ( fixSizes )
    {
        exe.head.num_relocs = (uint16_t) exe.relocations.size();
        size_t total = exe.head.header_paragraphs * 16u + exe.image.size();
        exe.head.blocks_in_file = (uint16_t) ( ( total + 511 ) / 512 );
        exe.head.bytes_in_last_block = (uint16_t) ( total % 512 );
    }
    std::vector<uint8_t> bytes( exe.head.header_paragraphs * 16u, 0 );
    memcpy( bytes.data(), &exe.head, sizeof exe.head );
    for ( size_t i = 0; i < exe.relocations.size(); i++ )
    {
        Put16( bytes, 0x1c + 4 * i, exe.relocations[ i ].offset );
        Put16( bytes, 0x1e + 4 * i, exe.relocations[ i ].segment );
    }
    bytes.resize( std::max<size_t>( bytes.size(), exe.head.header_paragraphs * 16u ) );
    bytes.insert( bytes.end(), exe.image.begin(), exe.image.end() );
    return bytes;
}

class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMachine();
        dir = fs::temp_directory_path() / UniqueTempName( "vomek_loader" );
        fs::create_directories( dir );
        snprintf( g_acRoot, sizeof g_acRoot, "%s/", dir.generic_string().c_str() );
    }
    void TearDown() override { fs::remove_all( dir ); }

    std::string Write( const std::string & name, const std::vector<uint8_t> & bytes )
    {
        std::string path = ( dir / name ).generic_string();
        std::ofstream( path, std::ios::binary ).write( (const char *) bytes.data(), (std::streamsize) bytes.size() );
        return path;
    }

    uint16_t Load( const std::string & path, const std::string & tail = "", bool boot = false, const char * env = nullptr )
    {
        environment = AllocateEnvironment( 0, path.c_str(), env );
        EXPECT_NE( environment, 0 );
        return LoadBinary( path.c_str(), tail.c_str(), (uint8_t) tail.size(), environment, true, nullptr, nullptr, nullptr,
                           nullptr, boot );
    }

    // A copy: the packed fields can't be bound to references.
    DOSPSP PSP( uint16_t segment )
    {
        DOSPSP psp;
        memcpy( &psp, i8086::flat_address( segment, 0 ), sizeof psp );
        return psp;
    }

    fs::path dir;
    uint16_t environment = 0;
};

std::string FCBName( const uint8_t * fcb ) { return std::string( (const char *) fcb + 1, 11 ); }
} // namespace

TEST_F( Loader, ComProgramGetsPSPTailFCBsAndRegisters )
{
    std::string path = Write( "PROG.COM", { 0xf4 } );
    uint16_t psp = Load( path, " foo.txt bar" );
    ASSERT_NE( psp, 0 );
    const DOSPSP p = PSP( psp );
    EXPECT_EQ( +p.int20Code, 0x20cd );
    EXPECT_EQ( +p.topOfMemory, 0xb800 ) << "a .COM gets all free memory";
    EXPECT_EQ( +p.comAvailable, 0xfeff );
    EXPECT_EQ( +p.int22TerminateAddress, load16( memory + 0x88 ) | ( (uint32_t) load16( memory + 0x8a ) << 16 ) );
    EXPECT_EQ( +p.segParent, 0 );
    EXPECT_EQ( std::vector<uint8_t>( p.fileHandles, p.fileHandles + 6 ), ( std::vector<uint8_t> { 0, 1, 2, 3, 4, 0xff } ) );
    EXPECT_EQ( +p.fileHandles[ 19 ], 0xff );
    EXPECT_EQ( +p.segEnvironment, environment );
    EXPECT_EQ( +p.handleArraySize, 20 );
    EXPECT_EQ( +p.handleArrayPointer, 0x18u | ( (uint32_t) psp << 16 ) );
    EXPECT_EQ( +p.countCommandTail, 12 );
    EXPECT_EQ( std::string( (const char *) p.commandTail, 13 ), " foo.txt bar\r" );
    EXPECT_EQ( +p.firstFCB[ 0 ], 0 );
    EXPECT_EQ( FCBName( p.firstFCB ), "FOO     TXT" );
    EXPECT_EQ( FCBName( p.secondFCB ), "           " ) << "never filled";

    EXPECT_EQ( memory[ psp * 16 + 0x100 ], 0xf4 );
    EXPECT_EQ( cpu.get_cs(), psp );
    EXPECT_EQ( cpu.get_ds(), psp );
    EXPECT_EQ( cpu.get_es(), psp );
    EXPECT_EQ( cpu.get_ss(), psp );
    EXPECT_EQ( cpu.get_ip(), 0x100 );
    EXPECT_EQ( cpu.get_sp(), 0xfffe );
    EXPECT_EQ( i8086::mword( cpu.get_ss(), cpu.get_sp() ), 0 ) << "a final RET reaches INT 20h";
}

TEST_F( Loader, FirstFCBFromTheFirstArgument )
{
    struct Case
    {
        const char * tail;
        const char * fcb;
    };
    const Case cases[] = {
        { " foo.txt bar", "FOO     TXT" }, { " averylongname.txt", "           " },
        { " abcdefghi.c", "           " }, { "   readme", "README     " },
        { " x.long", "X       LON" },      { "", "           " },
        { " c:a.b", "C:A     B  " },
    };
    std::string path = Write( "PROG.COM", { 0xf4 } );
    for ( const Case & c : cases )
    {
        ResetMachine();
        uint16_t psp = Load( path, c.tail );
        ASSERT_NE( psp, 0 );
        EXPECT_EQ( FCBName( PSP( psp ).firstFCB ), c.fcb ) << "'" << c.tail << "'";
    }
}

TEST_F( Loader, EnvironmentHoldsComspecOptionsAndTheProgramsDosPath )
{
    using namespace std::string_literals;
    struct Case
    {
        const char * options;
        std::string strings;
    } cases[] = {
        { "a=1,b=2", "COMSPEC=COMMAND.COM\0A=1\0B=2\0"s },
        // a given variable replaces the built-in one where it stands, and no name comes twice
        { "comspec=C:\\COMMAND.COM,path=c:\\", "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0"s },
        { "a=1,b=2,a=3", "COMSPEC=COMMAND.COM\0A=3\0B=2\0"s },
        { "ab=1,a=2", "COMSPEC=COMMAND.COM\0AB=1\0A=2\0"s },
    };
    for ( const Case & c : cases )
    {
        std::string path = Write( "PROG.COM", { 0xf4 } );
        uint16_t psp = Load( path, "", false, c.options );
        ASSERT_NE( psp, 0 );
        const char * env = (const char *) i8086::flat_address( PSP( psp ).segEnvironment, 0 );
        const std::string expected = c.strings + "\0\x01\0C:\\PROG.COM\0"s;
        EXPECT_EQ( std::string( env, expected.size() ), expected ) << c.options;
        int index = FindAllocationEntry( PSP( psp ).segEnvironment );
        ASSERT_NE( index, -1 );
        EXPECT_GE( ( g_allocEntries[ (size_t) index ].para_length - 1 ) * 16, expected.size() + 512 );
        FreeMemory( PSP( psp ).segEnvironment );
        FreeMemory( psp );
    }
}

TEST_F( Loader, EnvironmentPathIsTheDosPathBelowTheRoot )
{
    fs::create_directories( dir / "tools" );
    std::string path = Write( "tools/Prog.com", { 0xf4 } );
    uint16_t segment = AllocateEnvironment( 0, path.c_str(), nullptr );
    ASSERT_NE( segment, 0 );
    const char * env = (const char *) i8086::flat_address( segment, 0 );
    EXPECT_STREQ( env + strlen( env ) + 4, "C:\\TOOLS\\PROG.COM" );
}

// Where host names ignore case, a root given in one case holds a program named in another.
TEST_F( Loader, EnvironmentPathIsTheDosPathBelowARootWrittenInAnotherCase )
{
    std::string root = g_acRoot;
    std::string otherCase = root;
    for ( char & c : otherCase )
        c = (char) ( islower( (unsigned char) c ) ? toupper( (unsigned char) c ) : tolower( (unsigned char) c ) );
    if ( !HostIsCaseVariant( root, otherCase ) )
        GTEST_SKIP() << "host names here differ by case";
    fs::create_directories( dir / "tools" );
    std::string path = Write( "tools/Prog.com", { 0xf4 } );
    snprintf( g_acRoot, sizeof g_acRoot, "%s", otherCase.c_str() );
    uint16_t segment = AllocateEnvironment( 0, path.c_str(), nullptr );
    ASSERT_NE( segment, 0 );
    const char * env = (const char *) i8086::flat_address( segment, 0 );
    EXPECT_STREQ( env + strlen( env ) + 4, "C:\\TOOLS\\PROG.COM" );
}

// A program in a drive's own folder is named on that drive, also where that folder lies below
// the root: the drive whose folder holds it most closely.
TEST_F( Loader, EnvironmentPathIsOnTheDriveWhoseFolderHoldsTheProgram )
{
    fs::create_directories( dir / "tools" / "bin" );
    fs::create_directories( dir / "elsewhere" );
    std::string inTools = Write( "tools/bin/Prog.com", { 0xf4 } );
    std::string elsewhere = Write( "elsewhere/Other.com", { 0xf4 } );
    g_driveFolders[ 19 ] = ( dir / "tools" ).generic_string() + "/"; // T:
    snprintf( g_acRoot, sizeof g_acRoot, "%s/", ( dir / "elsewhere" ).generic_string().c_str() );
    struct Case
    {
        std::string path;
        const char * dos;
    } cases[] = {
        { inTools, "T:\\BIN\\PROG.COM" },
        { elsewhere, "C:\\OTHER.COM" },
    };
    for ( const Case & c : cases )
    {
        uint16_t segment = AllocateEnvironment( 0, c.path.c_str(), nullptr );
        ASSERT_NE( segment, 0 );
        const char * env = (const char *) i8086::flat_address( segment, 0 );
        EXPECT_STREQ( env + strlen( env ) + 4, c.dos ) << c.path;
    }
    snprintf( g_acRoot, sizeof g_acRoot, "%s/", dir.generic_string().c_str() ); // the root holds tools as well
    uint16_t segment = AllocateEnvironment( 0, inTools.c_str(), nullptr );
    const char * env = (const char *) i8086::flat_address( segment, 0 );
    EXPECT_STREQ( env + strlen( env ) + 4, "T:\\BIN\\PROG.COM" );
    g_driveFolders[ 19 ].clear();
}

TEST_F( Loader, ExeIsRelocatedAndStarted )
{
    MZ exe = MakeExe( 0x40 );
    exe.relocations = { { 0x10, 0 }, { 0x02, 2 } };
    Put16( exe.image, 0x10, 0x0001 );
    Put16( exe.image, 0x22, 0x0003 );
    exe.head.relative_cs = 1;
    exe.head.ip = 4;
    exe.head.relative_ss = 3;
    exe.head.sp = 0x80;
    exe.head.min_extra_paragraphs = 8;
    uint16_t psp = Load( Write( "PROG.EXE", Serialize( exe ) ) );
    ASSERT_NE( psp, 0 );
    uint16_t loadSegment = (uint16_t) ( psp + 0x10 );
    EXPECT_EQ( i8086::mword( loadSegment, 0x10 ), loadSegment + 1 );
    EXPECT_EQ( i8086::mword( loadSegment, 0x22 ), loadSegment + 3 );
    EXPECT_EQ( cpu.get_cs(), loadSegment + 1 );
    EXPECT_EQ( cpu.get_ip(), 4 );
    EXPECT_EQ( cpu.get_ss(), loadSegment + 3 );
    EXPECT_EQ( cpu.get_sp(), 0x80 );
    EXPECT_EQ( cpu.get_ds(), psp );
    EXPECT_EQ( cpu.get_es(), psp );
    EXPECT_EQ( +PSP( psp ).topOfMemory, 0xb800 ) << "max_extra_paragraphs FFFFh takes the largest block";
}

TEST_F( Loader, ExeWithSmallMaxExtraGetsWhatItAsks )
{
    MZ exe = MakeExe( 0x100 );
    exe.head.min_extra_paragraphs = 0x20;
    exe.head.max_extra_paragraphs = 0x30;
    uint16_t psp = Load( Write( "PROG.EXE", Serialize( exe ) ) );
    ASSERT_NE( psp, 0 );
    EXPECT_EQ( +PSP( psp ).topOfMemory, psp + 0x10 + 0x10 + 0x20 + 0x30 ) << "PSP, image, min and max extra";
}

TEST_F( Loader, ExeModeOneLeavesTheCpuAlone )
{
    MZ exe = MakeExe( 0x20 );
    exe.head.relative_cs = 1;
    exe.head.ip = 2;
    std::string path = Write( "PROG.EXE", Serialize( exe ) );
    uint16_t env = AllocateEnvironment( 0, path.c_str(), nullptr );
    cpu.set_cs( 0x1234 );
    uint16_t ss = 0, sp = 0, cs = 0, ip = 0;
    uint16_t psp = LoadBinary( path.c_str(), "", 0, env, false, &ss, &sp, &cs, &ip, false );
    ASSERT_NE( psp, 0 );
    EXPECT_EQ( cpu.get_cs(), 0x1234 );
    EXPECT_EQ( cs, psp + 0x11 );
    EXPECT_EQ( ip, 2 );
    EXPECT_EQ( ss, psp + 0x10 );
    EXPECT_EQ( sp, 0x100 );
}

TEST_F( Loader, HeaderSizeRules )
{
    struct Case
    {
        const char * what;
        uint16_t blocks, lastBlock;
        size_t fileImage;
        size_t loaded;
    };
    // Header of 4 paragraphs (64 bytes); `fileImage` bytes of image follow in the file.
    const Case cases[] = {
        { "last block 0 counts as full", 2, 0, 1024 - 64, 1024 - 64 },
        { "header claims 100 bytes more than the file", 1, 164 + 100, 100, 100 },
        { "file a little longer than the header says", 1, 164, 300, 300 },
        { "file much longer than the header says", 1, 164, 1000, 100 },
    };
    for ( const Case & c : cases )
    {
        ResetMachine();
        MZ exe = MakeExe( c.fileImage );
        for ( size_t i = 0; i < exe.image.size(); i++ )
            exe.image[ i ] = (uint8_t) ( i + 1 );
        exe.head.blocks_in_file = c.blocks;
        exe.head.bytes_in_last_block = c.lastBlock;
        exe.head.max_extra_paragraphs = 0;
        std::vector<uint8_t> bytes = Serialize( exe, false );
        uint16_t psp = Load( Write( "PROG.EXE", bytes ) );
        ASSERT_NE( psp, 0 ) << c.what;
        const uint8_t * image = i8086::flat_address( (uint16_t) ( psp + 0x10 ), 0 );
        EXPECT_EQ( image[ c.loaded - 1 ], (uint8_t) c.loaded ) << c.what;
        uint32_t paragraphs = PSP( psp ).topOfMemory - psp;
        EXPECT_EQ( paragraphs, 0x10 + ( c.loaded + 15 ) / 16 ) << c.what;
    }
}

TEST_F( Loader, ComNamedFileWithMZHeaderLoadsAsExe )
{
    MZ exe = MakeExe( 0x20 );
    exe.head.relative_cs = 1;
    uint16_t psp = Load( Write( "REALLY.COM", Serialize( exe ) ) );
    ASSERT_NE( psp, 0 );
    EXPECT_EQ( cpu.get_cs(), psp + 0x11 );
}

TEST_F( Loader, LargestComLoads ) { EXPECT_NE( Load( Write( "BIG.COM", std::vector<uint8_t>( 0xff00, 0x90 ) ) ), 0 ); }

TEST_F( Loader, BootSectorRunsAt7C00 )
{
    std::vector<uint8_t> sector( 512, 0 );
    sector[ 0 ] = 0xf4;
    sector[ 510 ] = 0x55;
    sector[ 511 ] = 0xaa;
    uint16_t segment = Load( Write( "BOOT.IMG", sector ), "", true );
    ASSERT_NE( segment, 0 );
    EXPECT_EQ( memory[ 0x7c00 ], 0xf4 );
    EXPECT_EQ( memory[ 0x7dff ], 0xaa );
    EXPECT_EQ( cpu.get_cs(), 0x07c0 );
    EXPECT_EQ( cpu.get_ss(), 0x07c0 );
    EXPECT_EQ( cpu.get_ip(), 0 );
    EXPECT_EQ( cpu.get_sp(), 0xffff );
    EXPECT_EQ( g_allocEntries[ (size_t) FindAllocationEntry( segment ) ].para_length, 4097 );
}

TEST_F( Loader, OverlayIsRelocatedByItsFactor )
{
    MZ exe = MakeExe( 0x20 );
    exe.relocations = { { 4, 0 } };
    Put16( exe.image, 4, 0x0010 );
    std::string path = Write( "OVL.EXE", Serialize( exe ) );
    EXPECT_EQ( LoadOverlay( path.c_str(), 0x3000, 0x0500 ), 0 );
    EXPECT_EQ( i8086::mword( 0x3000, 4 ), 0x0510 );
    EXPECT_EQ( memory[ 0x30000 ], 0x90 );
    EXPECT_TRUE( g_allocEntries.empty() );
    EXPECT_NE( LoadOverlay( ( dir / "MISSING.EXE" ).generic_string().c_str(), 0x3000, 0 ), 0 );
    EXPECT_NE( LoadOverlay( path.c_str(), 0xffff, 0 ), 0 ) << "the image would reach past 1 MB";
}

TEST_F( Loader, CommandFoundWithExtensionAppended )
{
    Write( "TOOL.EXE", { 0 } );
    char pc[ HostPathLimit ];
    snprintf( pc, sizeof pc, "%s/tool", dir.generic_string().c_str() );
    EXPECT_TRUE( FindCommandInPath( pc, DOSToHostPath ) );
    // A host whose names ignore case finds the file under the name as it was asked for.
    std::string found( pc ), written = ( dir / "TOOL.EXE" ).generic_string();
    EXPECT_TRUE( written == found || HostIsCaseVariant( found, written ) ) << found;
    snprintf( pc, sizeof pc, "%s/none", dir.generic_string().c_str() );
    EXPECT_FALSE( FindCommandInPath( pc, DOSToHostPath ) );
}

TEST_F( Loader, IntelC45ProgramsAreRecognisedByTheirTail )
{
    std::vector<uint8_t> bytes( 2000, 0 );
    memcpy( bytes.data() + 2000 - 16, " instruc", 8 );
    EXPECT_TRUE( CheckForIntelC45App( Write( "IC.EXE", bytes ).c_str() ) );
    EXPECT_FALSE( CheckForIntelC45App( Write( "SMALL.EXE", { 1, 2, 3 } ).c_str() ) );
}

// Every malformed file fails cleanly and gives back the memory the attempt took.
TEST_F( Loader, MalformedExecutablesAreRefused )
{
    struct Case
    {
        const char * what;
        const char * name;
        std::vector<uint8_t> bytes;
        bool boot = false;
    };
    std::vector<Case> cases;
    cases.push_back( { "empty .COM", "E.COM", {} } );
    cases.push_back( { "empty .EXE", "E.EXE", {} } );
    cases.push_back( { ".COM of 65281 bytes", "BIG.COM", std::vector<uint8_t>( 0xff01, 0x90 ) } );
    cases.push_back( { "truncated header", "T.EXE", { 'M', 'Z', 1, 0, 1, 0 } } );
    cases.push_back( { "no MZ signature", "N.EXE", std::vector<uint8_t>( 100, 0x90 ) } );
    cases.push_back( { "boot sector of 511 bytes", "B.IMG", std::vector<uint8_t>( 511, 0 ), true } );
    {
        MZ exe = MakeExe( 0x20 );
        std::vector<uint8_t> bytes = Serialize( exe );
        Put16( bytes, 0x18, 101 );
        cases.push_back( { "relocation table offset above 100", "R.EXE", bytes } );
    }
    {
        MZ exe = MakeExe( 0x20 );
        std::vector<uint8_t> bytes = Serialize( exe );
        Put16( bytes, 8, 0x1000 );
        cases.push_back( { "header larger than the file", "H.EXE", bytes } );
        bytes = Serialize( exe );
        Put16( bytes, 6, 0xffff );
        cases.push_back( { "huge relocation count", "C.EXE", bytes } );
    }
    {
        MZ exe = MakeExe( 0x20 );
        exe.relocations = { { 0, 0xf000 } };
        cases.push_back( { "relocation past 1 MB", "P.EXE", Serialize( exe ) } );
        exe.relocations = { { 0xfffe, 0x0100 } };
        exe.head.max_extra_paragraphs = 0;
        cases.push_back( { "relocation outside the program", "O.EXE", Serialize( exe ) } );
    }
    {
        MZ exe = MakeExe( 0xc0000 );
        cases.push_back( { "image larger than memory", "L.EXE", Serialize( exe ) } );
        exe = MakeExe( 0x100 );
        exe.head.min_extra_paragraphs = 0xb700;
        exe.head.max_extra_paragraphs = 0;
        cases.push_back( { "image and extra larger than free memory", "X.EXE", Serialize( exe ) } );
    }
    for ( const Case & c : cases )
    {
        ResetMachine();
        std::string path = Write( c.name, c.bytes );
        EXPECT_EQ( Load( path, "", c.boot ), 0 ) << c.what;
        EXPECT_EQ( g_allocEntries.size(), 1u ) << c.what << ": only the environment is left";
    }
    ResetMachine();
    EXPECT_EQ( Load( ( dir / "MISSING.COM" ).generic_string() ), 0 );
}

// A corpus of mutated MZ files: whatever the header claims, a load either succeeds inside the
// arena or fails and gives its memory back. Run under the sanitizers this also proves that no
// read or write leaves `memory` or the host buffers.
TEST_F( Loader, MutatedExecutablesNeverEscapeTheirMemory )
{
    MZ exe = MakeExe( 0x300 );
    exe.relocations = { { 0x10, 0 }, { 0x20, 1 }, { 0x2fe, 0 } };
    exe.head.relative_cs = 1;
    const std::vector<uint8_t> original = Serialize( exe );
    std::mt19937 random( 4711 );
    for ( int round = 0; round < 400; round++ )
    {
        std::vector<uint8_t> bytes = original;
        int changes = 1 + (int) ( random() % 4 );
        for ( int c = 0; c < changes; c++ )
        {
            size_t field = random() % 14; // one header word
            uint16_t value = (uint16_t) random();
            if ( random() % 2 )
                value = (uint16_t) ( value % 0x200 );
            if ( 0 == field && random() % 4 )
                continue; // keep the signature most of the time
            Put16( bytes, field * 2, value );
        }
        if ( 0 == random() % 5 )
            bytes.resize( random() % bytes.size() );
        ResetMachine();
        std::string path = Write( "FUZZ.EXE", bytes );
        uint16_t psp = Load( path );
        if ( 0 == psp )
        {
            EXPECT_EQ( g_allocEntries.size(), 1u ) << "round " << round;
            continue;
        }
        const DosAllocation & block = g_allocEntries.back();
        EXPECT_EQ( block.segment, psp );
        EXPECT_LE( block.segment + block.para_length - 1, g_segHardware );
    }
}
