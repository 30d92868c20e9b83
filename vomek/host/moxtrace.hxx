#pragma once
// The process-wide diagnostic log. While it is off every call is a single null test,
// so trace calls may stand on hot paths.

#include <cstdint>
#include <cstdio>
#include <mutex>

class CMoxTrace
{
public:
    CMoxTrace() = default;
    ~CMoxTrace() { Shutdown(); }
    CMoxTrace( const CMoxTrace & ) = delete;
    CMoxTrace & operator=( const CMoxTrace & ) = delete;

    // Opens (truncating) the named log; returns false if the file cannot be created.
    bool Enable( const char * path );
    void SetQuiet( bool q ) { quiet = q; }
    void SetFlushEachTrace( bool f ) { flush = f; }
    void Shutdown();
    bool IsEnabled() const { return nullptr != fp; }

    void Trace( const char * format, ... ) __attribute__( ( format( gnu_printf, 2, 3 ) ) );
    void TraceQuiet( const char * format, ... ) __attribute__( ( format( gnu_printf, 2, 3 ) ) );

    // Hex dump: one line per 32 bytes, offset, hex bytes with ": " between the halves, then text.
    void ShowBinaryData( const uint8_t * data, int64_t length, int indent );

    // Thousands separators; buffer must hold at least 27 bytes. Returns buffer.
    static char * RenderNumberWithCommas( int64_t value, char * buffer );

private:
    void Write( bool withPrefix, const char * format, va_list args );

    FILE * fp = nullptr;
    std::mutex mtx;
    bool quiet = false;
    bool flush = true;
};

extern CMoxTrace tracer;
