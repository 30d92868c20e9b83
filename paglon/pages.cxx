#include "pages.hxx"

#include "headings.hxx"
#include "text_util.hxx"

namespace paglon {

PageLayout::PageLayout( const FormatterSettings & settings_ ) : settings( settings_ ) {}

void PageLayout::countLine()
{
    ++lineOnPage;
    if( lineOnPage >= settings.linesPerPage ) startPage();
}

void PageLayout::startPage()
{
    lineOnPage = 1;
    if( settings.pageFormat ) writeHeader();
}

void PageLayout::enterContentsMode()
{
    contentsMode = true;
    pageNumber = 1;
}

void PageLayout::writeHeader()
{
    if( !contentsMode || contentsPages > 0 ) out->writeLine( "\f" );
    if( contentsMode ) ++contentsPages;
    text = contentsMode ? smallRoman( pageNumber ) : std::to_string( pageNumber );
    const long lead = ( settings.lineWidth + settings.leftMargin - 2 ) / 2 - 7;
    const long trail = settings.lineWidth - ( lead + static_cast<long>( settings.headerName.size() ) )
                       - static_cast<long>( text.size() ) - 3;
    out->writeLine( blanks( settings.leftMargin ) + repeated( '_', lead ) + settings.headerName + repeated( '_', trail )
                    + "  " + text );
    out->writeLine( "" );
    out->writeLine( "" );
    lineOnPage += 2;
    ++pageNumber;
    suppressionArmed = true;
}

bool hasVisibleContent( std::string_view line )
{
    static constexpr std::string_view Marks = "+,.<>@|\x81\x84\x8E\x94\x99\x9A\xE1";   // and ü ä Ä ö Ö Ü ß
    for( const char c : line ) {
        const auto b = static_cast<unsigned char>( c );
        if( ( c >= '0' && c <= '9' ) || ( c >= 'A' && c <= 'Z' ) || ( c >= 'a' && c <= 'z' ) ) return true;
        if( Marks.find( c ) != std::string_view::npos ) return true;
        if( b == 0xB3 || ( b >= 0xB7 && b <= 0xC3 ) || b == 0xC5 || ( b >= 0xD5 && b <= 0xDF ) ) return true;
    }
    return false;
}

}
