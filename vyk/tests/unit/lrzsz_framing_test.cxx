// The framing against the real peer: what lrzsz's sz sends decodes, and lrzsz's rz accepts
// and stores a file framed by hand from our headers and subpackets.

#include "peer_process.hxx"
#include "port/serial_port.hxx"
#include "zmodem/link.hxx"

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <string_view>

namespace vyk::test {
namespace {

constexpr HeaderBytes Zero{};

std::string Payload( std::size_t size )
{
    std::string data( size, '\0' );
    for ( std::size_t i = 0; i < size; ++i )
        data[i] = static_cast<char>( ( i * 7 + i / 256 ) & 0xFF );
    return data;
}

struct PeerLine
{
    explicit PeerLine( int fd ) : port( clock ), link( ( port.adopt( fd, fd ), port ), clock, events, LinkOptions{} ) {}
    MonotonicTicks clock;
    SerialPort port;
    LinkEvents events;
    ZmodemLink link;
};

class LrzszSz : public ::testing::TestWithParam<bool>
{};

TEST_P( LrzszSz, FileOfferAndDataDecode )
{
    if ( std::string_view( LRZSZ_SZ ).empty() )
        GTEST_SKIP() << "lrzsz sz is not installed";
    const bool crc32 = GetParam();
    TempDir dir;
    const std::string content = Payload( 5000 );
    WriteFile( dir.file( "data.bin" ), content );
    PeerProcess sz( { LRZSZ_SZ, "-q", "data.bin" }, dir.path() );
    PeerLine peer( sz.lineFd() );
    ZmodemLink & link = peer.link;

    ASSERT_EQ( link.readHeader(), Frame::ZRQINIT );
    link.sendHexHeader( Frame::ZRINIT, FlagBytes( CANFDX | CANOVIO | ( crc32 ? CANFC32 : 0 ) ) );
    Frame frame = link.readHeader();
    while ( frame == Frame::ZRQINIT )
        frame = link.readHeader();
    ASSERT_EQ( frame, Frame::ZFILE );
    EXPECT_EQ( link.lastHeader().form, crc32 ? HeaderForm::Binary32 : HeaderForm::Binary16 );

    std::vector<std::uint8_t> buffer( ZmodemLink::LargestSubpacket );
    SubpacketRead info = link.readData( buffer );
    ASSERT_TRUE( info.endsWith( ZCRCW ) );
    const std::string fileInfo( buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>( info.length ) );
    EXPECT_EQ( fileInfo.substr( 0, 9 ), std::string( "data.bin\0", 9 ) );
    EXPECT_EQ( fileInfo.substr( 9, 5 ), "5000 " );

    link.sendHexHeader( Frame::ZRPOS, PositionBytes( 0 ) );
    ASSERT_EQ( link.readHeader(), Frame::ZDATA );
    EXPECT_EQ( link.lastHeader().position(), 0u );
    std::string received;
    for ( ;; )
    {
        const SubpacketRead r = link.readData( buffer );
        ASSERT_EQ( r.status, SubpacketStatus::Good );
        received.append( buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>( r.length ) );
        if ( r.endCode == ZCRCQ || r.endCode == ZCRCW )
            link.sendHexHeader( Frame::ZACK, PositionBytes( static_cast<std::uint32_t>( received.size() ) ) );
        if ( r.endCode == ZCRCE || r.endCode == ZCRCW )
            break;
    }
    EXPECT_EQ( received, content );
    ASSERT_EQ( link.readHeader(), Frame::ZEOF );
    EXPECT_EQ( link.lastHeader().position(), 5000u );

    link.sendHexHeader( Frame::ZRINIT, FlagBytes( CANFDX | CANOVIO | ( crc32 ? CANFC32 : 0 ) ) );
    ASSERT_EQ( link.readHeader(), Frame::ZFIN );
    link.sendHexHeader( Frame::ZFIN, Zero );
    const LineByte o1 = link.readByte( 36 );
    const LineByte o2 = link.readByte( 36 );
    EXPECT_EQ( o1.value, 'O' );
    EXPECT_EQ( o2.value, 'O' );
    EXPECT_EQ( sz.wait(), 0 );
}

INSTANTIATE_TEST_SUITE_P( Crc, LrzszSz, ::testing::Values( false, true ),
                          []( const ::testing::TestParamInfo<bool> & p ) { return p.param ? "Crc32" : "Crc16"; } );

class LrzszRz : public ::testing::TestWithParam<bool>
{};

TEST_P( LrzszRz, StoresAFileFramedByUs )
{
    if ( std::string_view( LRZSZ_RZ ).empty() )
        GTEST_SKIP() << "lrzsz rz is not installed";
    const bool useCrc32 = GetParam();
    TempDir dir;
    PeerProcess rz( { LRZSZ_RZ, "-q" }, dir.path() );
    PeerLine peer( rz.lineFd() );
    ZmodemLink & link = peer.link;

    const std::uint8_t attention[] = { 'r', 'z', 0x0D };
    link.sendAttention( attention );
    link.sendHexHeader( Frame::ZRQINIT, Zero );
    ASSERT_EQ( link.readHeader(), Frame::ZRINIT );
    EXPECT_TRUE( link.lastHeader().f0() & CANFDX );
    ASSERT_TRUE( !useCrc32 || ( link.lastHeader().f0() & CANFC32 ) );
    link.setCrc32( useCrc32 );

    // Every byte value, so that escaping and both CRCs are proven by rz's checks.
    const std::string content = Payload( 3000 );
    const std::string info = std::string( "hello.bin" ) + '\0' + "3000 0 0" + '\0';
    link.sendBinaryHeader( Frame::ZFILE, FlagBytes( ZCBIN ) );
    link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( info.data() ), info.size() ), ZCRCW );
    Frame answer = link.readHeader();
    while ( answer == Frame::ZRINIT )
        answer = link.readHeader();
    ASSERT_EQ( answer, Frame::ZRPOS );
    EXPECT_EQ( link.lastHeader().position(), 0u );

    link.sendBinaryHeader( Frame::ZDATA, PositionBytes( 0 ) );
    const auto * bytes = reinterpret_cast<const std::uint8_t *>( content.data() );
    for ( std::size_t at = 0; at < content.size(); at += 1024 )
    {
        const std::size_t n = std::min<std::size_t>( 1024, content.size() - at );
        link.sendData( std::span<const std::uint8_t>( bytes + at, n ), at + n == content.size() ? ZCRCE : ZCRCG );
    }
    link.sendBinaryHeader( Frame::ZEOF, PositionBytes( 3000 ) );
    ASSERT_EQ( link.readHeader(), Frame::ZRINIT );

    link.sendHexHeader( Frame::ZFIN, Zero );
    ASSERT_EQ( link.readHeader(), Frame::ZFIN );
    link.put( 'O' );
    link.put( 'O' );
    link.flush();
    EXPECT_EQ( rz.wait(), 0 );
    EXPECT_EQ( ReadFile( dir.file( "hello.bin" ) ), content );
}

INSTANTIATE_TEST_SUITE_P( Crc, LrzszRz, ::testing::Values( false, true ),
                          []( const ::testing::TestParamInfo<bool> & p ) { return p.param ? "Crc32" : "Crc16"; } );

} // namespace
} // namespace vyk::test
