#include "extended_pass.hxx"

#include "host_files.hxx"
#include "markers.hxx"
#include "temp_files.hxx"
#include "text_util.hxx"

namespace paglon {

void BodyWriter::writeLine( std::string_view text )
{
    pass.page.disarmSuppression();
    pass.body.writeLine( text );
    pass.page.countLine();
}

void BodyWriter::writeRaw( std::string_view text ) { pass.body.writeRaw( text ); }

ExtendedPass::ExtendedPass( const FormatterSettings & settings_, CrossReferencePass pass, PseudoRandom & random,
                            FaultLog & log, RunCounters & counters_ )
    : settings( settings_ ),
      crossPass( pass ),
      counters( counters_ ),
      page( settings_ ),
      bodySink( *this ),
      engine( settings_.engine(), random, bodySink, log )
{
    engine.setJustifyActive( settings.justifyAtStart );
    normalisedStartHeading = normaliseHeading( settings.startHeading );
    page.setOutput( body );
    const TextEncoding output = settings.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437;
    authorList.open( AuthorListFile, TextEncoding::Cp437 );
    checkWriter( authorList, AuthorListFile );
    if( crossPass == CrossReferencePass::First ) {
        targets.open( TargetsFile, TextEncoding::Cp437 );
        checkWriter( targets, TargetsFile );
        return;
    }
    body.open( BodyFile, output );
    frontMatter.open( FrontMatterFile, output );
    contentsEntries.open( ContentsEntriesFile, TextEncoding::Cp437 );
    tableIndex.open( TableIndexFile, TextEncoding::Cp437 );
    unclosedList.open( UnclosedListFile, TextEncoding::Cp437 );
    checkWriter( body, BodyFile );
    checkWriter( frontMatter, FrontMatterFile );
    checkWriter( contentsEntries, ContentsEntriesFile );
    checkWriter( tableIndex, TableIndexFile );
    checkWriter( unclosedList, UnclosedListFile );
}

void ExtendedPass::checkWriter( const LineWriter & writer, const std::string & name )
{
    if( writer.failed() && failedFile.empty() ) failedFile = name;
}

void ExtendedPass::writeCounted( std::string_view text ) { bodySink.writeLine( text ); }

void ExtendedPass::processLine( std::string line )
{
    ++counters.inputLines;
    if( handleComment( line ) ) return;
    if( isMarginStart( line ) ) ++counters.marginStarts;
    if( isMarginEnd( line ) ) ++counters.marginEnds;
    if( !settings.pageFormat && ( isExtraHeader( line ) || isPageBreak( line ) ) ) {
        ++( isExtraHeader( line ) ? counters.extraHeaders : counters.extraPageBreaks );
        return;
    }
    const HeadingType type = classifier.classify( line );
    if( startHeadingOccurrences < 2 && !handleBeforeBody( line, type ) ) return;
    processBodyLine( std::move( line ), type );
    engine.afterInputLine();
}

bool ExtendedPass::handleComment( const std::string & line )
{
    if( inComment ) {
        ++counters.commentLines;
        if( isCommentEnd( line ) ) {
            inComment = false;
            ++counters.commentEnds;
        }
        return true;
    }
    if( isCommentStart( line ) ) {
        inComment = true;
        ++counters.commentStarts;
    } else if( isCommentEnd( line ) ) {
        ++counters.commentEnds;
    } else if( !isCommentLine( line ) ) {
        return false;
    }
    ++counters.commentLines;
    return true;
}

// Front matter and the author's list; true when the line opens the body and is its first heading.
bool ExtendedPass::handleBeforeBody( const std::string & line, HeadingType type )
{
    if( normaliseHeading( line ) == normalisedStartHeading ) {
        ++startHeadingOccurrences;
        if( startHeadingOccurrences == 1 ) {
            listInTextManner = type == HeadingType::SingleWord || type == HeadingType::None;
            if( !listInTextManner ) {
                mainType = type;
                mainTypeSet = true;
            }
        }
    }
    if( startHeadingOccurrences == 0 ) {
        writeFrontMatter( frontMatter, line );
        return false;
    }
    if( startHeadingOccurrences == 1 ) {
        writeFrontMatter( unclosedList, line );
        const bool skipped = tidyLine( line ).empty() || line == "\f" || isMarginStart( line ) || isMarginEnd( line )
                             || ( listInTextManner && normaliseHeading( line ) == normalisedStartHeading );
        if( !skipped ) {
            authorList.writeLine( type == HeadingType::None ? line : normaliseHeading( line ) );
            if( !mainTypeSet && ( type == HeadingType::Roman || isLetterType( type ) ) ) {
                mainType = type;
                mainTypeSet = true;
            }
        }
        return false;
    }
    beginBody();
    return !listInTextManner;
}

void ExtendedPass::writeFrontMatter( LineWriter & out, const std::string & line )
{
    if( &out == &frontMatter ) ++counters.frontMatterLines;
    if( line == "\f" ) {
        if( &out == &frontMatter ) {
            ++counters.formFeedLines;
            frontMatterHadFormFeed = true;
        }
        out.writeLine( line );
    } else {
        out.writeLine( line.empty() ? line : engine.lineStart() + line );
    }
}

void ExtendedPass::beginBody()
{
    page.startPage();
    authorList.close();
    checkWriter( authorList, AuthorListFile );
    unclosedList.close();
    removeFileIfPresent( UnclosedListFile );   // the list did close
    listReader = std::make_unique<LineReader>( AuthorListFile, TextEncoding::Cp437 );
    levelType = mainType;
    readNextEntry();
}

void ExtendedPass::processBodyLine( std::string line, HeadingType type )
{
    if( engine.paragraphPending() ) page.disarmSuppression();
    lineWasSubChapter = false;
    const bool emptyLine = line.empty();
    dispatchBodyLine( std::move( line ), type );
    if( !emptyLine && !lineWasSubChapter ) onlyEmptyLinesSinceSubChapter = false;
}

// One body line through headings, markers, sub-chapters, targets, the blank-line suppression,
// tables, indents and references, to the line engine.
void ExtendedPass::dispatchBodyLine( std::string line, HeadingType type )
{
    if( hasNextEntry && type == expectedType ) {
        const std::string heading = normaliseHeading( line );
        if( heading.find( nextEntry ) != std::string::npos ) return recogniseChapter( heading, type );
    }
    if( handleMarker( line ) ) return;
    if( startsWith( line, std::string_view( &BlackSquare, 1 ) ) ) return writeSubChapter( line );
    if( settings.pageFormat && startsWithFormFeed( line ) ) {
        // The pagination replaces the author's own page breaks.
        ++counters.formFeedLines;
        return;
    }
    if( isTarget( line ) ) return recordTarget( line );
    if( page.isSuppressionArmed() ) {
        if( !hasVisibleContent( line ) ) return;
        page.disarmSuppression();
    }
    if( engine.isVerbatimTable() ) return engine.writeVerbatim( line );
    if( isHangingIndent( line ) ) {
        ++counters.hangingIndents;
        line = engine.applyIndentMarker( std::move( line ), IndentKind::Hanging );
    } else if( isIndent( line ) ) {
        ++counters.indents;
        line = engine.applyIndentMarker( std::move( line ), IndentKind::Indent );
    }
    if( startsWith( line, EscapedSquare ) ) {
        ++counters.escapedSquares;
        line.erase( 0, 1 );
    }
    line = processReferences( std::move( line ) );
    engine.addTextLine( line, counters.inputLines );
}

// The marker lines of the body; true if the line was one (and is consumed).
bool ExtendedPass::handleMarker( const std::string & line )
{
    if( isMarginStart( line ) ) {
        engine.beginMarginMarking();
    } else if( isMarginEnd( line ) ) {
        engine.endMarginMarking();
    } else if( isJustifyOff( line ) || isJustifyOn( line ) ) {
        ++( isJustifyOn( line ) ? counters.justifyOnMarks : counters.justifyOffMarks );
        engine.setJustifyActive( isJustifyOn( line ) );
    } else if( isTableStart( line ) ) {
        ++counters.tableStarts;
        writeCaption( line );
        engine.setVerbatimTable( true );
    } else if( isCaptionOnly( line ) ) {
        ++counters.captionOnlyMarks;
        writeCaption( line );
        engine.setVerbatimTable( false );
    } else if( isTableEnd( line ) ) {
        ++counters.tableEnds;
        engine.setVerbatimTable( false );
    } else if( settings.pageFormat && isExtraHeader( line ) ) {
        page.extraHeader();
    } else if( settings.pageFormat && isPageBreak( line ) ) {
        page.startPage();
    } else {
        return false;
    }
    return true;
}

ExtendedResult ExtendedPass::finish()
{
    // Text still in the paragraph buffer is the end of the document: write it.
    engine.flushIfPending();
    if( crossPass != CrossReferencePass::First ) {
        if( startHeadingOccurrences == 1 ) {
            // The body never began: what followed the start heading stays front matter.
            unclosedList.close();
            checkWriter( unclosedList, UnclosedListFile );
            LineReader rest( UnclosedListFile, TextEncoding::Cp437 );
            std::string line;
            while( rest.next( line ) ) {
                frontMatter.writeLine( line );
                if( line == "\f" ) {
                    ++counters.formFeedLines;
                    frontMatterHadFormFeed = true;
                }
                ++counters.frontMatterLines;
            }
        }
        appendTableIndex();
        writeContents();
    }
    for( LineWriter * writer :
         { &body, &frontMatter, &authorList, &contentsEntries, &tableIndex, &unclosedList, &targets, &contents } ) {
        writer->close();
    }
    checkWriter( body, BodyFile );
    checkWriter( frontMatter, FrontMatterFile );
    checkWriter( contentsEntries, ContentsEntriesFile );
    checkWriter( tableIndex, TableIndexFile );
    checkWriter( targets, TargetsFile );
    return { startHeadingOccurrences, failedFile };
}

ExtendedResult runExtendedPass( LineReader & input, const FormatterSettings & settings, CrossReferencePass pass,
                                PseudoRandom & random, FaultLog & log, RunCounters & counters )
{
    ExtendedPass extended( settings, pass, random, log, counters );
    std::string line;
    while( input.next( line ) ) extended.processLine( std::move( line ) );
    return extended.finish();
}

}
