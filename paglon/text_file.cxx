#include "text_file.hxx"

#include "cp437.hxx"
#include "host_files.hxx"

namespace paglon {

namespace {
constexpr size_t ReadBlockBytes = 64 * 1024;
constexpr size_t WriteBufferBytes = 64 * 1024;
constexpr char EndOfText = '\x1A';
}

LineReader::LineReader( const std::string & path, TextEncoding encoding_ ) : encoding( encoding_ )
{
    file = openHostFile( path, "rb" );
    if( file == nullptr ) {
        failed = ReadFailure::CannotOpen;
        ended = true;
    }
    buffer.resize( ReadBlockBytes );
}

LineReader::~LineReader()
{
    if( file != nullptr ) std::fclose( file );
}

bool LineReader::fillBuffer()
{
    if( ended ) return false;
    bytesBeforeBuffer += filled;
    filled = std::fread( buffer.data(), 1, buffer.size(), file );
    position = 0;
    if( filled == 0 ) {
        if( std::ferror( file ) ) failed = ReadFailure::ReadError;
        ended = true;
        return false;
    }
    return true;
}

void LineReader::countBytesAfterEndMark()
{
    endMarkOffset = bytesBeforeBuffer + position;
    bytesAfterEndMark = filled - position - 1;
    while( ( filled = std::fread( buffer.data(), 1, buffer.size(), file ) ) > 0 ) bytesAfterEndMark += filled;
    if( std::ferror( file ) ) failed = ReadFailure::ReadError;
    position = 0;
    ended = true;
}

bool LineReader::next( std::string & line )
{
    line.clear();
    bool any = false;   // a line exists once a byte or a line end has been seen
    bool skipLf = false;
    const bool lfEndsLine = encoding == TextEncoding::Utf8;
    for( ;; ) {
        if( position == filled && !fillBuffer() ) break;
        if( skipLf ) {
            if( buffer[position] == '\n' ) ++position;
            break;
        }
        // Take the run of ordinary bytes at once.
        size_t end = position;
        while( end < filled && buffer[end] != '\r' && buffer[end] != EndOfText && !( lfEndsLine && buffer[end] == '\n' ) )
            ++end;
        if( end > position ) {
            line.append( buffer, position, end - position );
            any = true;
            position = end;
            continue;
        }
        const char c = buffer[position];
        if( c == EndOfText ) {
            countBytesAfterEndMark();
            break;
        }
        ++position;
        any = true;
        if( c == '\n' ) break;
        skipLf = true;   // a CR: the line ends, and an LF right after it belongs to the line end
    }
    if( !any || failed != ReadFailure::None ) return false;
    ++lineCount;
    if( encoding == TextEncoding::Utf8 ) {
        Utf8Decoding decoded = utf8ToCp437( line );
        if( !decoded.ok ) {
            failed = decoded.invalidSequence ? ReadFailure::InvalidUtf8 : ReadFailure::NoCp437Form;
            unmappable = decoded.unmappable;
            return false;
        }
        line = std::move( decoded.cp437 );
    }
    return true;
}

LineWriter::LineWriter( const std::string & path, TextEncoding encoding_ ) { open( path, encoding_ ); }

void LineWriter::open( const std::string & path, TextEncoding encoding_ )
{
    close();
    encoding = encoding_;
    error = false;
    file = openHostFile( path, "wb" );
    if( file == nullptr ) {
        error = true;
        return;
    }
    std::setvbuf( file, nullptr, _IOFBF, WriteBufferBytes );
}

LineWriter::~LineWriter() { close(); }

void LineWriter::writeRaw( std::string_view cp437 )
{
    if( file == nullptr || error ) return;
    if( encoding == TextEncoding::Utf8 ) {
        const std::string converted = cp437ToUtf8( cp437 );
        error = std::fwrite( converted.data(), 1, converted.size(), file ) != converted.size();
    } else {
        error = std::fwrite( cp437.data(), 1, cp437.size(), file ) != cp437.size();
    }
}

void LineWriter::writeLine( std::string_view cp437 )
{
    writeRaw( cp437 );
    writeRaw( "\r\n" );
}

bool LineWriter::close()
{
    if( file != nullptr ) {
        if( std::fclose( file ) != 0 ) error = true;
        file = nullptr;
    }
    return !error;
}

bool appendFileBytes( const std::string & from, std::FILE * to )
{
    std::FILE * in = openHostFile( from, "rb" );
    if( in == nullptr ) return false;
    char block[ReadBlockBytes];
    bool ok = true;
    for( ;; ) {
        const size_t got = std::fread( block, 1, sizeof block, in );
        if( got > 0 && std::fwrite( block, 1, got, to ) != got ) ok = false;
        if( got < sizeof block ) break;
    }
    if( std::ferror( in ) ) ok = false;
    std::fclose( in );
    return ok;
}

}
