#pragma once
// The state of one extended pass, shared by its parts: line dispatch (extended_pass.cxx),
// chapters (chapters.cxx), captions and cross references (captions.cxx), contents (contents.cxx).

#include <memory>
#include <optional>
#include <string>

#include "extended_formatter.hxx"
#include "headings.hxx"
#include "line_engine.hxx"
#include "pages.hxx"
#include "text_file.hxx"

namespace paglon {

class ExtendedPass;

// The body file as the line engine sees it: every line written is counted for the page.
class BodyWriter : public TextSink
{
public:
    explicit BodyWriter( ExtendedPass & pass_ ) : pass( pass_ ) {}
    void writeLine( std::string_view text ) override;
    void writeRaw( std::string_view text ) override;

private:
    ExtendedPass & pass;
};

class ExtendedPass
{
public:
    ExtendedPass( const FormatterSettings & settings, CrossReferencePass pass, PseudoRandom & random, FaultLog & log,
                  RunCounters & counters );

    void processLine( std::string line );
    ExtendedResult finish();

private:
    friend class BodyWriter;

    // extended_pass.cxx
    bool handleComment( const std::string & line );
    bool handleBeforeBody( const std::string & line, HeadingType type );
    void writeFrontMatter( LineWriter & out, const std::string & line );
    void beginBody();
    void processBodyLine( std::string line, HeadingType type );
    void dispatchBodyLine( std::string line, HeadingType type );
    bool handleMarker( const std::string & line );
    void writeCounted( std::string_view text );
    void checkWriter( const LineWriter & writer, const std::string & name );

    // chapters.cxx
    void readNextEntry();
    void updateChapterNumber( const std::string & heading, HeadingType type );
    void writeChapterHeading( HeadingType type );
    void recogniseChapter( const std::string & heading, HeadingType type );
    void writeSubChapter( const std::string & line );
    void writeContentsEntryLine( const std::string & pagedLine, const std::string & text );

    // captions.cxx
    void writeCaption( const std::string & line );
    std::string captionChapterNumber();
    void recordTarget( const std::string & line );
    std::string processReferences( std::string line );
    std::optional<std::string> lookUpTarget( const std::string & name );
    void appendTableIndex();

    // contents.cxx
    void writeContents();
    void writeContentsLine( std::string_view text );
    void writeContentsEntry( const std::string & prefix, const std::string & margin, const std::string & entry,
                             const std::string & pageNumberText, long room );

    const FormatterSettings & settings;
    CrossReferencePass crossPass;
    RunCounters & counters;
    PageLayout page;
    BodyWriter bodySink;
    LineEngine engine;

    // Temporary files. In the first pass of -x only the list and the targets are written.
    LineWriter body;
    LineWriter frontMatter;
    LineWriter authorList;
    LineWriter contentsEntries;
    LineWriter tableIndex;
    LineWriter unclosedList;
    LineWriter targets;
    LineWriter contents;
    std::unique_ptr<LineReader> listReader;
    std::string failedFile;

    bool inComment = false;
    int startHeadingOccurrences = 0;
    bool listInTextManner = false;
    std::string normalisedStartHeading;
    bool frontMatterHadFormFeed = false;

    HeadingClassifier classifier;
    HeadingType mainType = HeadingType::None;
    bool mainTypeSet = false;
    HeadingType levelType = HeadingType::None;
    HeadingType subType = HeadingType::None;
    HeadingType foundType = HeadingType::None;
    NumberRegisters foundRegisters;
    bool hasNextEntry = false;
    std::string nextEntry;
    HeadingType expectedType = HeadingType::None;
    bool dottedNumber = false;
    std::string chapterNumber;
    std::string sectionNumber;
    int subChapterCount = 0;

    int tableNumber = 0;
    std::string previousCaptionChapter;
    bool onlyEmptyLinesSinceSubChapter = false;
    bool lineWasSubChapter = false;
};

}
