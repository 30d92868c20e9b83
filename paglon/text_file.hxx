#pragma once
// Line-oriented text files in paglon's format: a line ends at CR, an LF right after the CR
// belongs to that line end, the byte 1Ah ends the text; every line written ends with CR LF.
// Errors are sticky and checked by the caller, so a run can stop and report the file by name.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace paglon {

enum class TextEncoding
{
    Cp437,
    Utf8
};

enum class ReadFailure
{
    None,
    CannotOpen,
    ReadError,
    InvalidUtf8,
    NoCp437Form
};

class LineReader
{
public:
    // With Utf8 a lone LF also ends a line (Linux files), and each line is converted to
    // code page 437.
    LineReader( const std::string & path, TextEncoding encoding );
    ~LineReader();
    LineReader( const LineReader & ) = delete;
    LineReader & operator=( const LineReader & ) = delete;

    // The next line without its line end; false at the end of the text or on a failure.
    bool next( std::string & line );

    ReadFailure failure() const { return failed; }
    uint64_t linesRead() const { return lineCount; }
    char32_t unmappableCharacter() const { return unmappable; }
    // Where a 1Ah ended the text and how many bytes of the file followed it unread; both 0
    // when the text ended with the file.
    uint64_t endOfTextOffset() const { return endMarkOffset; }
    uint64_t bytesAfterEndOfText() const { return bytesAfterEndMark; }

private:
    bool fillBuffer();
    void countBytesAfterEndMark();

    std::FILE * file = nullptr;
    TextEncoding encoding;
    std::string buffer;
    size_t position = 0;
    size_t filled = 0;
    uint64_t bytesBeforeBuffer = 0;
    uint64_t endMarkOffset = 0;
    uint64_t bytesAfterEndMark = 0;
    bool ended = false;
    ReadFailure failed = ReadFailure::None;
    uint64_t lineCount = 0;
    char32_t unmappable = 0;
};

class LineWriter
{
public:
    LineWriter() = default;   // writes nothing: the counting-only first pass of -x
    LineWriter( const std::string & path, TextEncoding encoding );
    ~LineWriter();
    void open( const std::string & path, TextEncoding encoding );
    LineWriter( const LineWriter & ) = delete;
    LineWriter & operator=( const LineWriter & ) = delete;

    void writeLine( std::string_view cp437 );
    void writeRaw( std::string_view cp437 );
    // Flushes and closes; false if any write failed.
    bool close();
    bool failed() const { return error; }

private:
    std::FILE * file = nullptr;
    TextEncoding encoding = TextEncoding::Cp437;
    bool error = false;
};

// Appends the bytes of the file at `from` to `to`; false on any failure.
bool appendFileBytes( const std::string & from, std::FILE * to );

}
