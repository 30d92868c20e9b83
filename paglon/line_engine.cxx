#include "line_engine.hxx"

#include <algorithm>

#include "break_selection.hxx"
#include "justification.hxx"
#include "text_util.hxx"

namespace paglon {

namespace {
const std::string BlankMark = "  ";
const std::string MarkedMark = "| ";
}

bool isUnbreakable( std::string_view line, int lineWidth )
{
    size_t longestWord = 0;
    size_t longestGap = 0;
    size_t position = 0;
    while( position < line.size() ) {
        const bool blank = line[position] == ' ';
        size_t end = position + 1;
        while( end < line.size() && ( line[end] == ' ' ) == blank ) ++end;
        size_t & longest = blank ? longestGap : longestWord;
        longest = std::max( longest, end - position );
        position = end;
    }
    return static_cast<long>( longestWord ) > lineWidth - 3 || static_cast<long>( longestGap ) > lineWidth / 3;
}

LineEngine::LineEngine( const EngineSettings & settings_, PseudoRandom & random_, TextSink & sink_, FaultLog & log_ )
    : settings( settings_ ), random( random_ ), sink( sink_ ), log( log_ )
{
}

std::string LineEngine::lineStart() const { return mark + blanks( settings.leftMargin - 2 ); }

std::string LineEngine::startWithIndent() const
{
    return mark + blanks( std::max( settings.leftMargin - 2, 0 ) + indent + hanging );
}

void LineEngine::beginMarginMarking()
{
    mark = settings.marginMarkOff ? BlankMark : MarkedMark;
    marginEndPending = false;
}

void LineEngine::afterInputLine()
{
    if( marginEndPending && paragraphBuffer.empty() ) {
        mark = BlankMark;
        marginEndPending = false;
    }
}

void LineEngine::flushParagraph( bool currentLineEmpty )
{
    const bool heldText = !paragraphBuffer.empty();
    std::string out;
    if( heldText )
        out = startWithIndent();
    else if( mark != BlankMark && !verbatimTable )
        out = mark;
    hanging = 0;
    out += paragraphBuffer;
    sink.writeLine( out );
    if( heldText && currentLineEmpty ) {
        sink.writeLine( mark == BlankMark || marginEndPending ? std::string() : mark );
    }
    paragraphBuffer.clear();
    indent = 0;
}

std::string LineEngine::applyIndentMarker( std::string line, IndentKind kind )
{
    const int number = parseNumber( line.size() > 2 ? std::string_view( line ).substr( 2, 2 ) : std::string_view() );
    flushIfPending();
    // An indent as wide as the line would leave no room for text: keep the line as written,
    // so the author sees the marker in the output instead of losing text.
    if( number <= 0 || number >= settings.lineWidth ) return line;
    line.erase( 0, std::min<size_t>( 4, line.size() ) );
    indent = number;
    hanging = kind == IndentKind::Hanging ? -number : 0;
    return line;
}

void LineEngine::writeVerbatim( std::string_view line )
{
    flushIfPending();
    sink.writeLine( lineStart() + std::string( line ) );
}

void LineEngine::addTextLine( std::string_view line, uint64_t lineNumber )
{
    currentLine = lineNumber;
    if( static_cast<long>( line.size() ) > settings.lineWidth && isUnbreakable( line, settings.lineWidth ) ) {
        log.addEntry( lineNumber, ": ", line );
        if( justifyActive && !settings.neverJustify ) {
            if( !paragraphBuffer.empty() ) {
                sink.writeLine( lineStart() + paragraphBuffer );
                paragraphBuffer.clear();
                indent = 0;
                hanging = 0;
            }
            sink.writeLine( lineStart() + std::string( line ) );
            return;
        }
    }
    joinLine( line );
}

void LineEngine::joinLine( std::string_view line )
{
    lineContinuesParagraph = !paragraphBuffer.empty();
    if( lineContinuesParagraph ) paragraphBuffer += ' ';
    // A long line joins in pieces, so each emitted line moves only a small window of text
    // (a line of megabytes would otherwise be moved once per output line). The window always
    // holds the label, the width and the column after it, all the break selection looks at.
    constexpr size_t PieceBytes = 4096;
    size_t joined = 0;
    for( ;; ) {
        const size_t window = static_cast<size_t>( textWidth() ) + static_cast<size_t>( -hanging ) + 2;
        if( joined < line.size() && paragraphBuffer.size() < window ) {
            const size_t piece = std::min( PieceBytes, line.size() - joined );
            paragraphBuffer.append( line.substr( joined, piece ) );
            joined += piece;
        } else if( static_cast<long>( paragraphBuffer.size() ) > textWidth() ) {
            emitLine();
        } else {
            break;
        }
    }
    if( static_cast<long>( line.size() ) <= textWidth() ) flushParagraph( line.empty() );
}

void LineEngine::emitLine()
{
    const auto width = static_cast<size_t>( textWidth() );
    std::string out = startWithIndent();
    if( hanging < 0 ) {
        // The label of a "--" paragraph stands in the indent of its first line.
        const size_t labelLength = std::min( static_cast<size_t>( -hanging ), paragraphBuffer.size() );
        out += paragraphBuffer.substr( 0, labelLength );
        paragraphBuffer.erase( 0, labelLength );
    }
    hanging = 0;

    const BreakChoice choice = selectBreak( paragraphBuffer, width );
    if( !choice.found ) {
        const size_t cut = std::min( width, paragraphBuffer.size() );
        out += paragraphBuffer.substr( 0, cut );
        paragraphBuffer.erase( 0, cut );
        sink.writeLine( out );
        return;
    }

    std::string text = trimBlanksAndTabs( std::string_view( paragraphBuffer ).substr( 0, choice.length ) );
    paragraphBuffer.erase( 0, choice.length );
    if( !paragraphBuffer.empty() && paragraphBuffer.front() == ' ' ) paragraphBuffer.erase( 0, 1 );

    const auto gaps = static_cast<size_t>( std::count( text.begin(), text.end(), ' ' ) );
    if( gaps == 0 || gaps >= text.size() / 3 ) {
        if( lineContinuesParagraph )
            log.addEntry( currentLine - 1, ":~", text );
        else
            log.addEntry( currentLine, ": ", text );
    } else if( justifyActive && !settings.neverJustify ) {
        text = pseudoJustify( std::move( text ), width, random );
    }
    sink.writeLine( out + text );
}

}
