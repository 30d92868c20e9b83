// The generated table of contents, built from the entries the headings left behind.

#include "extended_pass.hxx"
#include "markers.hxx"
#include "temp_files.hxx"
#include "text_util.hxx"

namespace paglon {

namespace {

struct ContentsEntry
{
    std::string prefix;   // "| " inside a marked passage, else two blanks
    std::string text;
    std::string pageNumber;   // the last word of the entry line
};

ContentsEntry parseEntry( const std::string & line )
{
    ContentsEntry entry;
    const size_t lastBlank = line.rfind( ' ' );
    std::string rest = lastBlank == std::string::npos ? std::string() : line.substr( 0, lastBlank );
    entry.pageNumber = lastBlank == std::string::npos ? line : line.substr( lastBlank + 1 );
    entry.prefix = startsWith( line, "|" ) ? "| " : "  ";
    if( startsWith( rest, "|" ) ) rest.erase( 0, 1 );
    entry.text = trimBlanks( rest );
    return entry;
}

}

void ExtendedPass::writeContentsLine( std::string_view text )
{
    contents.writeLine( text );
    page.countLine();
}

void ExtendedPass::writeContents()
{
    contents.open( ContentsFile, settings.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437 );
    page.setOutput( contents );
    const long nameLength = static_cast<long>( settings.contentsName.size() );
    if( settings.pageFormat ) {
        page.enterContentsMode();
        page.startPage();
        writeContentsLine( blanks( settings.leftMargin ) + settings.contentsName
                           + blanks( settings.lineWidth - nameLength - 2 ) + "i" );
        writeContentsLine( blanks( settings.leftMargin ) + repeated( DoubleRule, nameLength ) );
    } else {
        writeContentsLine( blanks( settings.leftMargin ) + settings.contentsName );
        writeContentsLine( blanks( settings.leftMargin ) + repeated( DoubleRule, settings.lineWidth - 1 ) );
    }

    contentsEntries.close();
    checkWriter( contentsEntries, ContentsEntriesFile );
    LineReader entries( ContentsEntriesFile, TextEncoding::Cp437 );
    std::string line;
    bool previousTopLevel = false;
    while( entries.next( line ) ) {
        const ContentsEntry entry = parseEntry( line );
        HeadingType type = entry.text.size() < 2 ? HeadingType::None : headingTypeOf( entry.text );
        // "A.Anhang" (no blank after the letter) still counts as a letter entry.
        const bool letterEntry = type == HeadingType::None && entry.text.size() >= 2
                                 && headingTypeOf( entry.text.substr( 0, 2 ) + " testdummy" )
                                        == HeadingType::CapitalLetter;
        if( letterEntry ) type = HeadingType::CapitalLetter;
        const size_t blank = entry.text.find( ' ' );
        const bool dotted = type == HeadingType::Numeric && blank != std::string::npos && blank > 0
                            && entry.text[blank - 1] == '.';
        const bool subLevel = isLetterType( type ) && !dotted;
        const long numberLength = static_cast<long>( entry.pageNumber.size() );

        std::string margin;
        long room = 0;
        if( subLevel ) {
            if( type == HeadingType::CapitalLetter && !letterEntry ) writeContentsLine( "" );
            margin = blanks( settings.leftMargin + 2 );
            room = settings.lineWidth - numberLength - 9;
        } else {
            // Two lines are always counted before a top-level entry, even when one is written.
            writeContentsLine( "" );
            if( previousTopLevel )
                page.countLine();
            else
                writeContentsLine( "" );
            margin = blanks( settings.leftMargin - 2 );
            room = settings.lineWidth - numberLength - 5;
        }
        if( type == mainType && page.currentLine() >= settings.linesPerPage - 2 ) page.startPage();
        writeContentsEntry( entry.prefix, margin, entry.text, entry.pageNumber, room );
        if( !subLevel && ( ( type == mainType && mainType != subType ) || dotted ) ) writeContentsLine( "" );
        previousTopLevel = !subLevel;
    }
    if( entries.failure() != ReadFailure::None && failedFile.empty() ) failedFile = ContentsEntriesFile;

    if( settings.pageFormat ) {
        for( int extra = 0; extra < 2 && page.currentLine() < settings.linesPerPage; ++extra ) {
            contents.writeLine( "" );
            page.addUncountedLine();
        }
    } else {
        if( frontMatterHadFormFeed ) contents.writeRaw( "\f" );
        contents.writeLine( "" );
        contents.writeLine( "" );
    }
    contents.close();
    checkWriter( contents, ContentsFile );
}

// One entry line; an entry longer than its room is split after the number's column.
void ExtendedPass::writeContentsEntry( const std::string & prefix, const std::string & margin,
                                       const std::string & entry, const std::string & pageNumberText, long room )
{
    const long numberLength = static_cast<long>( pageNumberText.size() );
    const long lastColumn = settings.lineWidth + settings.leftMargin - 1;
    const auto withPageNumber = [&]( std::string text ) {
        return settings.pageFormat ? padTo( std::move( text ), lastColumn - numberLength ) + pageNumberText : text;
    };

    const size_t firstBlank = entry.find( ' ' );
    size_t breakBlank = std::string::npos;   // 0-based position of the blank the entry breaks at
    if( static_cast<long>( entry.size() ) > room && firstBlank != std::string::npos ) {
        const long f = static_cast<long>( firstBlank ) + 1;
        const long limit = room - f;   // a 1-based position
        if( limit >= 1 ) {
            const size_t found = entry.rfind( ' ', static_cast<size_t>( limit - 1 ) );
            if( found != std::string::npos && found + 1 > 2 ) breakBlank = found;
        }
    }
    // An entry that cannot be split is written whole rather than dropped.
    if( breakBlank == std::string::npos ) {
        writeContentsLine( withPageNumber( prefix + margin + entry ) );
        return;
    }

    if( settings.pageFormat && page.currentLine() >= settings.linesPerPage - 2 ) page.startPage();
    const long f = static_cast<long>( firstBlank ) + 1;
    long g = f;
    if( f < 15 ) {
        long blanksSeen = 0;
        for( long position = f; position <= 15 && position <= static_cast<long>( entry.size() ); ++position ) {
            if( entry[static_cast<size_t>( position - 1 )] == ' ' ) ++blanksSeen;
        }
        g = 1 + blanksSeen;
    }
    writeContentsLine( prefix + margin + entry.substr( 0, breakBlank ) );
    std::string second = prefix + blanks( f ) + blanks( settings.leftMargin + g ) + entry.substr( breakBlank + 1 );
    if( settings.pageFormat ) {
        second = padTo( std::move( second ), lastColumn - numberLength ) + blanks( std::max( 0L, numberLength - g ) )
                 + pageNumberText;
    }
    writeContentsLine( second );
}

}
