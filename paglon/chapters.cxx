// Chapters of extended mode: following the author's list through the body, numbering and
// underlining the headings and sub-chapters, and collecting their contents entries.

#include <algorithm>

#include "extended_pass.hxx"
#include "markers.hxx"
#include "temp_files.hxx"
#include "text_util.hxx"

namespace paglon {

void ExtendedPass::readNextEntry()
{
    std::string entry;
    hasNextEntry = false;
    while( listReader && listReader->next( entry ) ) {
        if( tidyLine( entry ).empty() ) continue;
        // Entries are compared in normal form, like the body lines they must match.
        nextEntry = normaliseHeading( entry );
        expectedType = classifier.classify( entry );
        hasNextEntry = true;
        return;
    }
    if( listReader && listReader->failure() != ReadFailure::None && failedFile.empty() ) failedFile = AuthorListFile;
}

void ExtendedPass::recogniseChapter( const std::string & heading, HeadingType type )
{
    // Text still pending belongs before the heading.
    engine.flushIfPending();
    const bool keepsNumber = type == levelType && levelType == mainType && subType != type;
    if( !keepsNumber ) updateChapterNumber( heading, type );
    writeChapterHeading( type );
    ++counters.chapterHeadings;
    foundType = type;
    foundRegisters = classifier.registers();
    readNextEntry();
}

void ExtendedPass::updateChapterNumber( const std::string & heading, HeadingType type )
{
    const std::string number = firstWord( heading );
    if( isLetterType( type ) ) {
        subType = type;
        subChapterCount = 0;
    }
    if( subType == HeadingType::CapitalLetter || subType == HeadingType::SmallLetter ) {
        chapterNumber = number;
    } else if( subType == HeadingType::Numeric ) {
        const bool multiLevel = number.find( '.' ) != std::string::npos && number.back() >= '0' && number.back() <= '9';
        if( multiLevel || levelType == subType ) chapterNumber = number;
    }
    if( !chapterNumber.empty() && chapterNumber.back() == '.' ) chapterNumber.pop_back();
    sectionNumber = chapterNumber;
}

void ExtendedPass::writeChapterHeading( HeadingType type )
{
    if( page.currentLine() >= settings.linesPerPage - 3 ) page.startPage();

    dottedNumber = false;
    const size_t blank = nextEntry.find( ' ' );
    std::string text;
    std::string entryText;
    bool mainStyle = true;
    if( blank == std::string::npos ) {
        text = nextEntry;
        entryText = nextEntry;
        sectionNumber = nextEntry;
    } else {
        const std::string number = nextEntry.substr( 0, blank );
        const std::string title = trimLeftBlanks( nextEntry.substr( blank + 1 ) );
        sectionNumber = number;
        dottedNumber = type == HeadingType::Numeric && number.back() == '.'
                       && std::count( number.begin(), number.end(), '.' ) == 1;
        mainStyle = ( type == mainType && levelType != subType ) || dottedNumber;
        text = number + ( mainStyle && !dottedNumber ? "    " : "   " ) + title;
        entryText = mainStyle ? number + "    " + title : "   " + number + "   " + title;
    }
    if( mainStyle && page.currentLine() > 3 ) page.startPage();

    const long ruleLength = settings.pageFormat ? static_cast<long>( text.size() ) : settings.lineWidth - 1;
    if( !settings.pageFormat && type == levelType ) writeCounted( "" );
    writeCounted( engine.lineStart() + text );
    writeCounted( engine.lineStart() + repeated( mainStyle ? DoubleRule : SingleRule, ruleLength ) );
    writeCounted( "" );
    if( ( type == mainType && levelType != subType ) || dottedNumber || type == HeadingType::SingleWord )
        writeCounted( "" );

    writeContentsEntryLine( engine.lineStart() + entryText, entryText );
    page.armSuppression();
}

// An entry for the generated contents: in page format the line behind its margin, ending in
// the page number at the right edge; otherwise the text alone with the page number 0.
void ExtendedPass::writeContentsEntryLine( const std::string & pagedLine, const std::string & text )
{
    if( settings.pageFormat ) {
        const long column = settings.lineWidth + settings.leftMargin - static_cast<long>( page.pageText().size() ) - 2;
        contentsEntries.writeLine( padTo( pagedLine, column ) + "  " + page.pageText() );
    } else {
        contentsEntries.writeLine( text + "  0" );
    }
}

void ExtendedPass::writeSubChapter( const std::string & line )
{
    engine.flushIfPending();
    if( page.currentLine() >= settings.linesPerPage - 2 ) page.startPage();

    ++subChapterCount;
    const std::string number = chapterNumber + "." + std::to_string( subChapterCount );
    sectionNumber = number;
    const std::string text = number + "   " + trimBlanks( std::string_view( line ).substr( 1 ) );
    writeCounted( engine.lineStart() + text );
    writeCounted( engine.lineStart() + repeated( SingleRule, static_cast<long>( text.size() ) ) );

    writeContentsEntryLine( engine.marginMark() + blanks( settings.leftMargin + 3 ) + text, text );
    ++counters.subChapters;
    page.armSuppression();
    lineWasSubChapter = true;
    onlyEmptyLinesSinceSubChapter = true;
}

}
