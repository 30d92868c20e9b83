// Table captions with their index, cross-reference targets and the references to them.

#include "extended_pass.hxx"
#include "markers.hxx"
#include "references.hxx"
#include "temp_files.hxx"
#include "text_util.hxx"

namespace paglon {

void ExtendedPass::writeCaption( const std::string & line )
{
    engine.flushIfPending();
    const bool spaced = page.isSuppressionArmed() && page.currentLine() > 3 && foundType != HeadingType::Numeric;
    if( spaced || onlyEmptyLinesSinceSubChapter ) body.writeLine( "" );   // off the page count
    if( page.currentLine() >= settings.linesPerPage - 2 ) page.startPage();
    if( line.size() <= 3 ) return;

    const std::string title = trimBlanks( std::string_view( line ).substr( 3 ) );
    const std::string chapter = captionChapterNumber();
    // Tables count per chapter; the first table of a pass is number 1 even without a chapter.
    tableNumber = chapter != previousCaptionChapter ? 1 : tableNumber + 1;
    previousCaptionChapter = chapter;
    const std::string number = chapter + "-" + std::to_string( tableNumber );
    const std::string caption = "Tabelle " + number + "  " + title;
    writeCounted( engine.lineStart() + caption );
    writeCounted( engine.lineStart() + repeated( SingleRule, static_cast<long>( caption.size() ) ) );

    std::string entry = engine.lineStart() + number + "  " + title;
    if( settings.pageFormat ) {
        entry = padTo( entry, settings.lineWidth + settings.leftMargin - 1 - static_cast<long>( page.pageText().size() ) )
                + page.pageText();
    }
    tableIndex.writeLine( entry );
    ++counters.captions;
    page.armSuppression();
}

// The chapter part of a table number, from the heading found last.
std::string ExtendedPass::captionChapterNumber()
{
    if( foundType == HeadingType::CapitalLetter || foundType == HeadingType::SingleWord ) levelType = foundType;
    if( foundType == mainType ) levelType = mainType;
    std::string chapter;
    switch( levelType ) {
    case HeadingType::Roman:
        chapter = std::to_string( foundRegisters.romanNumber );
        break;
    case HeadingType::Numeric:
    case HeadingType::CapitalLetter:
    case HeadingType::SmallLetter:
        chapter = foundRegisters.number[static_cast<size_t>( levelType )];
        chapter = chapter.substr( 0, chapter.find( '.' ) );
        break;
    case HeadingType::SingleWord:
        chapter = foundRegisters.number[static_cast<size_t>( levelType )];
        break;
    case HeadingType::None:
        chapter = previousCaptionChapter;
        break;
    }
    return chapter;
}

void ExtendedPass::recordTarget( const std::string & line )
{
    ++counters.targets;
    if( crossPass != CrossReferencePass::First || line.size() <= 3 ) return;
    const std::string name = trimBlanks( std::string_view( line ).substr( 3 ) );
    if( name.empty() ) return;
    const std::string where = settings.pageFormat ? "S." + page.pageText() : sectionNumber;
    targets.writeLine( "@" + name + " (->" + where + ")" );
}

std::string ExtendedPass::processReferences( std::string line )
{
    switch( crossPass ) {
    case CrossReferencePass::None:
        return removeReferences( std::move( line ), counters.references );
    case CrossReferencePass::First:
        return placeholderReferences( std::move( line ), counters.references );
    case CrossReferencePass::Second:
        break;
    }
    return resolveReferences(
        std::move( line ), [this]( const std::string & name ) { return lookUpTarget( name ); }, counters.references );
}

// The targets file is read from its start for every reference, so memory stays small however
// many targets a document has.
std::optional<std::string> ExtendedPass::lookUpTarget( const std::string & name )
{
    const std::string key = "@" + name;
    LineReader reader( TargetsFile, TextEncoding::Cp437 );
    std::string target;
    while( reader.next( target ) ) {
        if( target.size() <= key.size() || target.compare( 0, key.size(), key ) != 0 || target[key.size()] != ' ' )
            continue;
        const size_t open = target.find( "(->", key.size() );
        const size_t close = open == std::string::npos ? open : target.find( ')', open );
        if( close == std::string::npos ) return std::nullopt;
        return target.substr( open, close - open + 1 );
    }
    if( reader.failure() != ReadFailure::None && failedFile.empty() ) failedFile = TargetsFile;
    return std::nullopt;
}

void ExtendedPass::appendTableIndex()
{
    tableIndex.close();
    checkWriter( tableIndex, TableIndexFile );
    LineReader index( TableIndexFile, TextEncoding::Cp437 );
    std::string entry;
    while( index.next( entry ) ) writeCounted( entry );
}

}
