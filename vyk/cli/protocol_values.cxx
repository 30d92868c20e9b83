#include "cli/protocol_values.hxx"

namespace vyk {

ProtocolValues ProtocolValuesFor( const Settings & s )
{
    ProtocolValues v;
    v.link.ignoreCarrier = s.ignoreCarrier;
    v.link.ctsFlowControl = !s.noCtsFlow;
    v.link.rtsHandling = s.lowerRtsDuringDiskIo;
    v.link.timeoutSeconds = s.timeoutSeconds;
    v.link.lineSpeed = s.lineSpeed;
    v.crc32Allowed = !s.crc16Only;
    v.crashRecovery = s.crashRecovery;
    v.overwriteMode = s.overwriteMode;
    v.restoreSubdirectories = s.subdirectories;
    v.chatAllowed = s.chatAllowed;
    v.timeSync = s.timeSync;
    v.largestFileBytes = s.largestFileBytes;
    v.secondZfin = s.secondZfin;
    v.largestBlock = s.blocks8k || s.mode == Mode::Receive ? 8192 : 1024;
    v.startBlock = s.startBlockSize;
    v.escapeAllControl = s.escapeAllControl;
    return v;
}

} // namespace vyk
