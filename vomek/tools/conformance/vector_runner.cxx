// Loads each vector's initial state into the emulated machine, executes one instruction (a
// prefix and its instruction are one step) and compares registers, flags under the undefined
// mask, and every listed memory byte.

#include "tools/conformance/vector_runner.hxx"

#include "cpu/i8086.hxx"
#include "tools/conformance/own_rules.hxx"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace conformance
{
namespace
{
using nlohmann::json;

bool ReadGzip( const std::string & path, std::string & text )
{
    gzFile f = gzopen( path.c_str(), "rb" );
    if ( nullptr == f )
        return false;
    char buffer[ 1 << 16 ];
    int n;
    while ( ( n = gzread( f, buffer, sizeof buffer ) ) > 0 )
        text.append( buffer, static_cast<size_t>( n ) );
    bool ok = 0 == n;
    gzclose( f );
    return ok;
}

bool IsPrefix( uint8_t b ) { return 0x26 == b || 0x2E == b || 0x36 == b || 0x3E == b || 0xF0 == b || 0xF2 == b || 0xF3 == b; }

constexpr uint8_t Hlt = 0xF4;
// Bits 12-15 of a real-mode 286's FLAGS.
constexpr uint16_t FlagsOutsideRealMode = 0xF000;
// A transfer of control reaches its HLT after one more instruction at most; a fault in
// between makes it two.
constexpr int MostStepsToHlt = 4;

const char * const RegisterNames[ 14 ] = { "ax", "bx", "cx", "dx", "cs", "ss", "ds", "es", "sp", "bp", "si", "di", "ip", "flags" };

uint16_t & RegisterOf( i8086 & c, int index )
{
    uint16_t * regs[ 14 ] = { &c.ax, &c.bx, &c.cx, &c.dx, &c.cs, &c.ss, &c.ds, &c.es, &c.sp, &c.bp, &c.si, &c.di, &c.ip, &c.flags };
    return *regs[ index ];
}

// Bytes the previous test wrote or loaded, cleared before the next one; above 1 MB too,
// where a word at linear FFFFF puts its high byte.
std::vector<uint32_t> s_dirty;

void ClearPreviousTest()
{
    for ( uint32_t a : s_dirty )
        memory[ a ] = 0;
    s_dirty.clear();
    std::fill( memory + 0x100000, memory + 0x100010, 0 );
}

std::string Hex4( unsigned v )
{
    char buf[ 8 ];
    std::snprintf( buf, sizeof buf, "%04x", v );
    return buf;
}

// The 286's final memory lists only what changed: the rest of the initial bytes stay as they were.
RamBytes Overlaid( const RamBytes & initial_ram, const RamBytes & changed )
{
    std::map<uint32_t, uint8_t> bytes( initial_ram.begin(), initial_ram.end() );
    for ( auto [ address, value ] : changed )
        bytes[ address ] = value;
    return RamBytes( bytes.begin(), bytes.end() );
}

// The 286's test ends with the HLT that follows the instruction or its transfer of control:
// executed, it leaves IP one past itself.
bool RunToHlt()
{
    for ( int step = 0; step < MostStepsToHlt; step++ )
    {
        if ( Hlt == i8086::mbyte( cpu.cs, cpu.ip ) )
        {
            cpu.ip = static_cast<uint16_t>( cpu.ip + 1 );
            return true;
        }
        cpu.emulate( 1 );
    }
    return false;
}

// Returns what differed, or an empty text.
std::string RunTest( const json & test, uint16_t mask, CpuModel model, std::string & rule )
{
    ClearPreviousTest();
    const bool is_8086 = CpuModel::I8086 == model;
    // The 286 runs with A20 on: its addresses reach above 1 MB.
    const uint32_t address_mask = is_8086 ? LinearAddressMask : LinearAddressMaskA20;
    const json & initial = test[ "initial" ];
    RamBytes initial_ram, expected_ram;
    for ( const auto & pair : initial[ "ram" ] )
        initial_ram.emplace_back( pair[ 0 ].get<uint32_t>() & address_mask, pair[ 1 ].get<uint8_t>() );
    for ( const auto & pair : test[ "final" ][ "ram" ] )
        expected_ram.emplace_back( pair[ 0 ].get<uint32_t>() & address_mask, pair[ 1 ].get<uint8_t>() );
    if ( !is_8086 )
        expected_ram = Overlaid( initial_ram, expected_ram );

    uint16_t expected[ 14 ];
    for ( int i = 0; i < 14; i++ )
    {
        expected[ i ] = initial[ "regs" ][ RegisterNames[ i ] ].get<uint16_t>();
        RegisterOf( cpu, i ) = expected[ i ];
    }
    cpu.set_flags( is_8086 ? cpu.flags : static_cast<uint16_t>( cpu.flags & ~FlagsOutsideRealMode ) );
    cpu.fIgnoreTrap = false;
    cpu.fSyscallEnabled = false;
    g_State = 0;
    const json & final_regs = test[ "final" ][ "regs" ];
    for ( int i = 0; i < 14; i++ )
        if ( final_regs.contains( RegisterNames[ i ] ) )
            expected[ i ] = final_regs[ RegisterNames[ i ] ].get<uint16_t>();

    std::vector<uint8_t> bytes = test[ "bytes" ].get<std::vector<uint8_t>>();
    if ( is_8086 )
        rule = ApplyOwnRules( bytes, initial, expected, initial_ram, expected_ram );
    // A rule may place bytes above 1 MB, where a word at linear FFFFF puts its high byte.
    for ( auto [ address, value ] : initial_ram )
    {
        memory[ address ] = value;
        s_dirty.push_back( address );
    }
    for ( const auto & pair : expected_ram )
        s_dirty.push_back( pair.first );

    try
    {
        if ( is_8086 )
            cpu.emulate( 1 );
        else if ( !RunToHlt() )
            return "no HLT reached";
    }
    catch ( const std::exception & e )
    {
        return std::string( "stopped: " ) + e.what();
    }

    std::string diff;
    cpu.materializeFlags();
    for ( int i = 0; i < 14; i++ )
    {
        uint16_t m = 13 == i ? mask : 0xFFFF;
        if ( ( RegisterOf( cpu, i ) & m ) != ( expected[ i ] & m ) )
            diff += std::string( RegisterNames[ i ] ) + " " + Hex4( RegisterOf( cpu, i ) ) + " expected " +
                Hex4( expected[ i ] ) + "; ";
    }
    // A divide error's pushed FLAGS carry the same undefined bits as the register.
    uint32_t pushed_flags = ( ( static_cast<uint32_t>( expected[ 5 ] ) << 4 ) + static_cast<uint16_t>( expected[ 8 ] + 4 ) ) &
        address_mask;
    bool frame_masked = 0xFFFF != mask &&
        ( is_8086 ? 0 == expected[ 4 ] && 0x400 == expected[ 12 ] : test.contains( "exception" ) );
    for ( auto [ address, value ] : expected_ram )
    {
        uint8_t m = 0xFF;
        if ( frame_masked && address == pushed_flags )
            m = static_cast<uint8_t>( mask );
        else if ( frame_masked && address == ( ( pushed_flags + 1 ) & address_mask ) )
            m = static_cast<uint8_t>( mask >> 8 );
        if ( ( memory[ address ] & m ) != ( value & m ) )
        {
            char buf[ 64 ];
            std::snprintf( buf, sizeof buf, "mem %05x %02x expected %02x; ", address, memory[ address ], value );
            diff += buf;
        }
    }
    return diff;
}
} // namespace

bool FlagMasks::Load( const std::string & metadata_path, std::string & error )
{
    std::ifstream in( metadata_path );
    if ( !in )
    {
        error = "cannot open " + metadata_path;
        return false;
    }
    json meta = json::parse( in, nullptr, false );
    if ( meta.is_discarded() || !meta.contains( "opcodes" ) )
    {
        error = "cannot parse " + metadata_path;
        return false;
    }
    for ( const auto & [ op, entry ] : meta[ "opcodes" ].items() )
    {
        if ( entry.contains( "flags-mask" ) )
            masks[ op ] = entry[ "flags-mask" ].get<uint16_t>();
        if ( entry.contains( "reg" ) )
            for ( const auto & [ reg, sub ] : entry[ "reg" ].items() )
                if ( sub.contains( "flags-mask" ) )
                    masks[ op + "." + reg ] = sub[ "flags-mask" ].get<uint16_t>();
    }
    return true;
}

uint16_t FlagMasks::MaskFor( const std::vector<uint8_t> & bytes ) const
{
    size_t i = 0;
    while ( i < bytes.size() && IsPrefix( bytes[ i ] ) )
        i++;
    if ( i >= bytes.size() )
        return 0xFFFF;
    char op[ 8 ];
    std::snprintf( op, sizeof op, "%02X", bytes[ i ] );
    std::string key = op;
    if ( i + 1 < bytes.size() )
    {
        auto sub = masks.find( key + "." + std::to_string( ( bytes[ i + 1 ] >> 3 ) & 7 ) );
        if ( sub != masks.end() )
            return sub->second;
    }
    auto whole = masks.find( key );
    return whole == masks.end() ? 0xFFFF : whole->second;
}

FileReport RunFile( const std::string & path, const FlagMasks & masks, CpuModel model )
{
    FileReport report;
    std::string text;
    if ( !ReadGzip( path, text ) )
    {
        report.error = "cannot read " + path;
        return report;
    }
    json tests = json::parse( text, nullptr, false );
    if ( tests.is_discarded() || !tests.is_array() )
    {
        report.error = "cannot parse " + path;
        return report;
    }
    std::string file = std::filesystem::path( path ).filename().string();
    // Each vector is one instruction: blocks of one run it on the execution path itself.
    unsigned block_limit = cpu.set_block_limit( 1 );
    cpu.set_model( model );
    cpu.set_a20( true );
    for ( const json & test : tests )
    {
        std::string rule;
        std::string diff = RunTest( test, masks.MaskFor( test[ "bytes" ].get<std::vector<uint8_t>>() ), model, rule );
        if ( !rule.empty() )
            report.deviations[ rule ]++;
        if ( diff.empty() )
            report.passed++;
        else
        {
            report.failed++;
            report.failures.push_back( file + " " + std::to_string( test.value( "test_num", -1 ) ) + " " +
                                       test.value( "name", std::string() ) + ": " + diff );
        }
    }
    cpu.set_block_limit( block_limit );
    cpu.set_model( CpuModel::I8086 );
    return report;
}

std::vector<std::string> VectorFiles( const std::string & file_or_folder )
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    if ( fs::is_directory( file_or_folder, ec ) )
    {
        for ( const auto & entry : fs::directory_iterator( file_or_folder, ec ) )
        {
            std::string name = entry.path().filename().string();
            if ( name.size() > 8 && 0 == name.compare( name.size() - 8, 8, ".json.gz" ) )
                files.push_back( entry.path().string() );
        }
        std::sort( files.begin(), files.end() );
    }
    else
        files.push_back( file_or_folder );
    return files;
}

} // namespace conformance
