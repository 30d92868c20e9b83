#include "session/transfer.hxx"

#include "files/dos_time.hxx"
#include "log/log_lines.hxx"
#include "port/ticks.hxx"
#include "session/file_sender.hxx"

#include <cmath>

namespace vyk {

TransferOutcome RunTransfer( const Settings & settings, const ProtocolValues & protocol, SendList & sendList,
                             const ReceiveTarget & target, ZmodemLink & link, TransferStatus & status )
{
    link.setAbort( false );
    link.resetFlowStops();
    if ( settings.mode == Mode::Send )
    {
        status.batch().fileCount = static_cast<std::uint32_t>( sendList.files.size() );
        status.batch().size = sendList.totalBytes;
        return { SendBatch( link, status, { protocol, settings.fullPaths }, sendList ), std::nullopt };
    }
    ReceiverOptions options{ protocol, { target, settings.fidoMailPath, settings.anyDayBundles, settings.subdirectories } };
    const ReceiveOutcome received = ReceiveBatch( link, status, options );
    return { received.exitCode, received.remoteTime };
}

std::string TimeSyncLine( const RemoteTime & remote, std::uint32_t nowTick )
{
    const std::int64_t elapsed = std::llround( ( nowTick - remote.arrivedTick ) / TicksPerSecond );
    const std::int64_t adjusted = remote.seconds + elapsed;
    const std::int64_t local = SecondsSince1970( LocalNow() );
    const DosDateTime shown = DosDateTimeFromSeconds( remote.seconds ).value_or( DosDateTime{} );
    return TimeSyncLogLine( shown, adjusted - local );
}

} // namespace vyk
