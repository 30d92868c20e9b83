// Both ends of the batch start and end run by this program's own layers, over a socket pair.

#include "port/serial_port.hxx"
#include "session/receiver_handshake.hxx"
#include "session/sender_handshake.hxx"

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <unistd.h>

namespace vyk {
namespace {

// One side of the connection, which owns its descriptor and closes it at the end. Members are
// built in the order declared, so clock, port and events must stay ahead of link, which is given
// all three.
struct End
{
    // The comma expression makes the port adopt the descriptor before the link's constructor gets
    // that port.
    explicit End( int fd ) : fd_( fd ), port( clock ), link( ( port.adopt( fd, fd ), port ), clock, events, LinkOptions{} ) {}
    ~End() { close( fd_ ); }
    int fd_;
    MonotonicTicks clock;
    SerialPort port;
    LinkEvents events;
    ZmodemLink link;
};

// Leaves its descriptors open when it goes: each one passes to an End or is closed by the test, so
// closing them here too would do it twice.
struct SocketPair
{
    SocketPair() { EXPECT_EQ( socketpair( AF_UNIX, SOCK_STREAM, 0, fds ), 0 ); }
    int fds[2] = { -1, -1 };
};

TEST( Session, EmptyBatchEndsWithZfinAndOverAndOut )
{
    SocketPair pair;
    // Each side waits for the other's answers, so the receiver needs a thread of its own. The
    // sender is declared after this future and so destroyed first: if the ASSERT below fails, its
    // descriptor closes before the future's destructor waits for the thread.
    auto receiver = std::async( std::launch::async, [fd = pair.fds[1]] {
        End end( fd );
        ReceiverBatch batch;
        return WaitForFile( end.link, ReceiverWishes{}, batch );
    } );
    End sender( pair.fds[0] );
    ReceiverCapabilities capabilities;
    ASSERT_EQ( SenderHandshake( sender.link, SenderWishes{}, capabilities ), Frame::ZRINIT );
    EXPECT_TRUE( capabilities.crc32 );
    EXPECT_TRUE( sender.link.crc32() );
    EXPECT_EQ( capabilities.bufferLength, 0u );
    SenderBatchEnd( sender.link );
    EXPECT_EQ( receiver.get(), Frame::ZCOMPL );
}

TEST( Session, FileOfferReachesTheReceiverWithItsInformation )
{
    SocketPair pair;
    auto receiver = std::async( std::launch::async, [fd = pair.fds[1]] {
        End end( fd );
        ReceiverBatch batch;
        const Frame f = WaitForFile( end.link, ReceiverWishes{ false }, batch );
        return std::make_pair( f, std::string( batch.fileInfo.begin(), batch.fileInfo.end() ) );
    } );
    End sender( pair.fds[0] );
    ReceiverCapabilities capabilities;
    ASSERT_EQ( SenderHandshake( sender.link, SenderWishes{ true, true }, capabilities ), Frame::ZRINIT );
    EXPECT_FALSE( capabilities.crc32 ); // the receiver refused CRC-32
    EXPECT_FALSE( capabilities.timeSync );
    // The NULs are appended as characters because a literal turned into a std::string would end at
    // the first one. Both count in the comparison: 10 + 1 + 19 + 1 = 31 bytes.
    const std::string info = std::string( "report.txt" ) + '\0' + "12345 0 0 0 1 12345" + '\0';
    sender.link.sendBinaryHeader( Frame::ZFILE, FlagBytes( ZCRESUM ) );
    sender.link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( info.data() ), info.size() ),
                          ZCRCW );
    const auto [frame, received] = receiver.get();
    EXPECT_EQ( frame, Frame::ZFILE );
    EXPECT_EQ( received, info );
}

TEST( Session, TwoSendersNoticeEachOther )
{
    SocketPair pair;
    auto other = std::async( std::launch::async, [fd = pair.fds[1]] {
        End end( fd );
        ReceiverCapabilities c;
        return SenderHandshake( end.link, SenderWishes{}, c );
    } );
    End sender( pair.fds[0] );
    ReceiverCapabilities capabilities;
    EXPECT_EQ( SenderHandshake( sender.link, SenderWishes{}, capabilities ), Frame::Error );
    EXPECT_NE( other.get(), Frame::ZRINIT );
}

} // namespace
} // namespace vyk

namespace vyk {
namespace {

TEST( Session, PeerThatHangsUpIsALostCarrier )
{
    SocketPair pair;
    close( pair.fds[1] );
    End end( pair.fds[0] );
    EXPECT_EQ( end.link.readHeader(), Frame::CarrierLost );
    EXPECT_FALSE( end.port.carrier() );
}

TEST( Session, PeerThatHangsUpAfterSendingLeavesItsBytesReadable )
{
    SocketPair pair;
    {
        // The inner block closes the peer's descriptor before anything is read. Bytes already sent
        // stay readable in a stream socket, so the hang-up shows only at the second read.
        End peer( pair.fds[1] );
        peer.link.sendHexHeader( Frame::ZRINIT, {} );
    }
    End end( pair.fds[0] );
    EXPECT_EQ( end.link.readHeader(), Frame::ZRINIT );
    EXPECT_EQ( end.link.readHeader(), Frame::CarrierLost );
}

} // namespace
} // namespace vyk
