#include "report.hxx"

namespace paglon {

std::vector<std::string> reportLines( const RunCounters & c, const FormatterSettings & settings )
{
    std::vector<std::string> lines;
    const auto n = []( uint64_t value ) { return std::to_string( value ); };
    const auto addIf = [&]( uint64_t value, const std::string & text ) {
        if( value != 0 ) lines.push_back( text );
    };

    addIf( c.frontMatterLines, " Vorspann: " + n( c.frontMatterLines ) + " Zeilen" );
    addIf( c.formFeedLines, " Steuerzeichen Ascii(12): " + n( c.formFeedLines ) );
    addIf( c.chapterHeadings, " Kapitelueberschriften: " + n( c.chapterHeadings ) );
    lines.push_back( "" );
    lines.push_back( "> In der Vorlage existieren Textauszeichnungen" );
    addIf( c.subChapters, " Unterkapitel(ex-black-square): " + n( c.subChapters ) );
    addIf( c.escapedSquares, "   escaped black square (\\\xFE) : " + n( c.escapedSquares ) );
    addIf( c.hangingIndents, " Einrueckungen \"--\": " + n( c.hangingIndents ) + "; \"++\": " + n( c.indents ) );
    addIf( c.commentLines, " Kommentarzeilen insgesamt: " + n( c.commentLines ) );
    if( c.commentStarts != 0 && c.commentEnds == c.commentStarts )
        lines.push_back( "   Mehrzeilenkommentare: " + n( c.commentStarts ) );
    if( c.commentEnds < c.commentStarts ) lines.push_back( " * unbalanciert - Textende fehlt" );
    if( c.commentEnds > c.commentStarts ) lines.push_back( "   unbalanciert - unkritisch" );
    addIf( c.tableStarts + c.captionOnlyMarks, " Tabellen markiert: " + n( c.tableStarts + c.captionOnlyMarks ) );
    addIf( c.captions, "   mit Namen: " + n( c.captions ) );
    if( c.tableEnds < c.tableStarts ) lines.push_back( " * unbalanciert - evtl. Formatierungsfehler" );
    addIf( c.marginStarts, " Randmarkierungen: " + n( c.marginStarts ) );
    if( c.marginStarts != c.marginEnds ) lines.push_back( "   unbalanciert" );
    addIf( c.extraHeaders, " extra Kopfzeilen: " + n( c.extraHeaders ) );
    addIf( c.extraPageBreaks, " extra Seitenvorschuebe: " + n( c.extraPageBreaks ) );
    if( settings.neverJustify ) {
        lines.push_back( "> ganz ohne Pseudo-Blockformatierung" );
    } else if( c.justifyOffMarks != 0 || c.justifyOnMarks != 0 ) {
        lines.push_back( settings.justifyAtStart ? "> beim Aufruf war der Pseudo-Blocksatz an"
                                                 : "> beim Aufruf war der Pseudo-Blocksatz aus" );
        if( c.justifyOffMarks != 0 && c.justifyOnMarks != 0 ) {
            lines.push_back( " Pseudo-Blocksatz aus: " + n( c.justifyOffMarks ) + "; ein: " + n( c.justifyOnMarks ) );
        } else if( c.justifyOffMarks != 0 ) {
            lines.push_back( " Pseudo-Blocksatz aus: " + n( c.justifyOffMarks ) );
        } else {
            lines.push_back( " Pseudo-Blocksatz ein: " + n( c.justifyOnMarks ) );
        }
    }
    if( c.targets != 0 || c.references != 0 ) {
        lines.push_back( " >>@Verweise: " + n( c.targets ) + "; {@Verweise}: " + n( c.references ) );
    }
    return lines;
}

}
