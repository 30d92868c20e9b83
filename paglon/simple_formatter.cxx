#include "simple_formatter.hxx"

#include "line_engine.hxx"
#include "markers.hxx"
#include "references.hxx"

namespace paglon {

namespace {

class SimpleFormatter
{
public:
    SimpleFormatter( TextSink & output, FaultLog & log, const FormatterSettings & settings, PseudoRandom & random,
                     RunCounters & counters_ )
        : engine( settings.engine(), random, output, log ), out( output ), counters( counters_ )
    {
        engine.setJustifyActive( settings.justifyAtStart );
    }

    void processLine( std::string line, uint64_t lineNumber );
    void finish() { engine.flushIfPending(); }
    LineEngine & lineEngine() { return engine; }

private:
    // True if the line was a comment or a marker without output.
    bool dropsLine( const std::string & line );

    LineEngine engine;
    TextSink & out;
    RunCounters & counters;
    bool inComment = false;
};

bool SimpleFormatter::dropsLine( const std::string & line )
{
    if( inComment ) {
        // Switching justification works even inside a comment in simple mode.
        if( isCommentEnd( line ) )
            inComment = false;
        else if( startsJustifyOff( line ) )
            engine.setJustifyActive( false );
        else if( startsJustifyOn( line ) )
            engine.setJustifyActive( true );
        return true;
    }
    if( isCommentLine( line ) || isCommentEnd( line ) ) return true;
    if( isCommentStart( line ) ) {
        inComment = true;
        return true;
    }
    if( isExtraHeader( line ) || isPageBreak( line ) || isTarget( line ) ) return true;
    if( startsJustifyOff( line ) || startsJustifyOn( line ) ) {
        engine.setJustifyActive( startsJustifyOn( line ) );
        return true;
    }
    return false;
}

void SimpleFormatter::processLine( std::string line, uint64_t lineNumber )
{
    if( dropsLine( line ) ) return;
    if( startsWith( line, EscapedSquare ) ) line.erase( 0, 1 );
    if( isMarginStart( line ) ) return engine.beginMarginMarking();
    if( isMarginEnd( line ) ) return engine.endMarginMarking();
    if( isTableStart( line ) ) return engine.setVerbatimTable( true );
    if( isTableEnd( line ) || isCaptionOnly( line ) ) return engine.setVerbatimTable( false );
    if( startsWithFormFeed( line ) ) {
        engine.flushIfPending();
        out.writeRaw( std::string( 1, FormFeed ) );
        line.erase( 0, 1 );
    }
    if( isHangingIndent( line ) )
        line = engine.applyIndentMarker( std::move( line ), IndentKind::Hanging );
    else if( isIndent( line ) )
        line = engine.applyIndentMarker( std::move( line ), IndentKind::Indent );
    line = removeReferences( std::move( line ), counters.references );
    if( engine.isVerbatimTable() )
        engine.writeVerbatim( line );
    else
        engine.addTextLine( line, lineNumber );
}

}

void formatSimple( LineReader & input, TextSink & output, FaultLog & log, const FormatterSettings & settings,
                   PseudoRandom & random, RunCounters & counters )
{
    SimpleFormatter formatter( output, log, settings, random, counters );
    std::string line;
    while( input.next( line ) ) {
        ++counters.inputLines;
        formatter.processLine( std::move( line ), counters.inputLines );
        formatter.lineEngine().afterInputLine();
    }
    formatter.finish();
}

}
