#include "session/transfer.hxx"

#include "session/receiver_handshake.hxx"
#include "session/sender_handshake.hxx"
#include "text/messages.hxx"

namespace vyk {

namespace {

constexpr int Success = 0;
constexpr int Failure = 1;

int RunSender( const ProtocolValues & protocol, const SendList & sendList, ZmodemLink & link )
{
    link.events().status( msg::WaitingForReceiver, false );
    ReceiverCapabilities receiver;
    const Frame answer = SenderHandshake( link, { protocol.crc32Allowed, protocol.timeSync }, receiver );
    if ( answer != Frame::ZRINIT )
        return Failure;
    if ( sendList.files.empty() )
    {
        link.events().status( msg::EmptyBatchSending, false );
        SenderBatchEnd( link );
        return Success;
    }
    // Sending the files themselves is not part of this build yet: end the batch cleanly.
    SenderBatchEnd( link );
    return Failure;
}

int RunReceiver( const ProtocolValues & protocol, ZmodemLink & link )
{
    link.events().status( msg::WaitingForSender, false );
    const ReceiverWishes wishes{ protocol.crc32Allowed, protocol.timeSync, protocol.secondZfin, protocol.link.timeoutSeconds };
    ReceiverBatch batch;
    const Frame result = WaitForFile( link, wishes, batch );
    if ( result == Frame::ZCOMPL )
        return Success;
    if ( result == Frame::ZFILE )
    {
        // Receiving files is not part of this build yet: refuse the batch as an abort does.
        link.setAbort( true );
        ReceiverBatchEnd( link, wishes, batch );
    }
    else if ( result == Frame::CarrierLost )
        link.drain();
    else if ( result == Frame::Error )
        ReceiverBatchEnd( link, wishes, batch );
    return Failure;
}

} // namespace

int RunTransfer( const ProtocolValues & protocol, Mode mode, const SendList & sendList, ZmodemLink & link )
{
    link.setAbort( false );
    return mode == Mode::Send ? RunSender( protocol, sendList, link ) : RunReceiver( protocol, link );
}

} // namespace vyk
