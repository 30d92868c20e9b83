#include "session/transfer.hxx"

#include "session/receiver_handshake.hxx"
#include "session/sender_handshake.hxx"
#include "text/messages.hxx"

namespace vyk {

namespace {

constexpr int Success = 0;
constexpr int Failure = 1;

int RunSender( const Settings & settings, const SendList & sendList, ZmodemLink & link )
{
    link.events().status( msg::WaitingForReceiver, false );
    ReceiverCapabilities receiver;
    const Frame answer = SenderHandshake( link, { !settings.crc16Only, settings.timeSync }, receiver );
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

int RunReceiver( const Settings & settings, ZmodemLink & link )
{
    link.events().status( msg::WaitingForSender, false );
    const ReceiverWishes wishes{ !settings.crc16Only, settings.timeSync, settings.secondZfin, settings.timeoutSeconds };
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

int RunTransfer( const Settings & settings, const SendList & sendList, ZmodemLink & link )
{
    link.setAbort( false );
    return settings.mode == Mode::Send ? RunSender( settings, sendList, link ) : RunReceiver( settings, link );
}

} // namespace vyk
