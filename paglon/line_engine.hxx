#pragma once
// The line engine: collects flowing text into the paragraph buffer and cuts it into output
// lines of `lineWidth` columns behind `leftMargin`, pseudo-justified when `justifyActive`.
// Lines in, lines out: output goes to a TextSink, bad breaks to a FaultLog.

#include <cstdint>
#include <string>
#include <string_view>

#include "pseudo_random.hxx"
#include "text_sink.hxx"

namespace paglon {

struct EngineSettings
{
    int lineWidth = 71;
    int leftMargin = 3;
    bool marginMarkOff = false;   // the N argument: marked passages get two blanks, not "| "
    bool neverJustify = false;    // -oo
};

enum class IndentKind
{
    Indent,
    Hanging
};   // "++NN" and "--NN"

class LineEngine
{
public:
    LineEngine( const EngineSettings & settings, PseudoRandom & random, TextSink & sink, FaultLog & log );

    void setJustifyActive( bool on ) { justifyActive = on; }
    bool isJustifyActive() const { return justifyActive; }

    // >>| and <<|. The end takes effect once the paragraph buffer is empty after a line.
    void beginMarginMarking();
    void endMarginMarking() { marginEndPending = true; }
    // To be called after every input line.
    void afterInputLine();

    void setVerbatimTable( bool open ) { verbatimTable = open; }
    bool isVerbatimTable() const { return verbatimTable; }

    bool paragraphPending() const { return !paragraphBuffer.empty(); }
    // Writes the buffer as the paragraph's last (unjustified) line; an empty buffer writes an
    // empty line (or the mark alone inside a marked passage). After text, an empty current
    // input line adds the empty line that separates paragraphs.
    void flushParagraph( bool currentLineEmpty );
    void flushIfPending()
    {
        if( paragraphPending() ) flushParagraph( false );
    }

    // A line beginning with "++" or "--": flushes pending text, reads the two-digit number and,
    // if it is usable, returns the line without its four marker characters with the indent set.
    // An unusable number (0, not a number, or no room left for text) leaves the line unchanged.
    std::string applyIndentMarker( std::string line, IndentKind kind );

    // A line of a verbatim table: pending text first, then the line as it is behind the margin.
    void writeVerbatim( std::string_view line );

    // Unbreakable-line test, then joining into the paragraph with emission of full lines.
    void addTextLine( std::string_view line, uint64_t lineNumber );

    // `marginMark` and the margin blanks: the start of every line that is not indented.
    std::string lineStart() const;
    const std::string & marginMark() const { return mark; }

private:
    void joinLine( std::string_view line );
    void emitLine();
    std::string startWithIndent() const;
    int textWidth() const { return settings.lineWidth - indent; }

    EngineSettings settings;
    PseudoRandom & random;
    TextSink & sink;
    FaultLog & log;

    std::string paragraphBuffer;
    std::string mark = "  ";
    int indent = 0;
    int hanging = 0;   // 0 or minus the label width of a "--" paragraph
    bool justifyActive = true;
    bool marginEndPending = false;
    bool verbatimTable = false;
    uint64_t currentLine = 0;
    bool lineContinuesParagraph = false;
};

// Longest run of non-blanks beyond `lineWidth` - 3, or of blanks beyond `lineWidth` / 3.
bool isUnbreakable( std::string_view line, int lineWidth );

}
