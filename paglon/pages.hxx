#pragma once
// Pages of extended mode: line counting, page headers with page numbers, and the blank-line
// suppression that keeps empty lines away from the top of a page and from under headings.

#include <string>
#include <string_view>

#include "settings.hxx"
#include "text_file.hxx"

namespace paglon {

class PageLayout
{
public:
    explicit PageLayout( const FormatterSettings & settings );

    // Where page headers go: the body, later the formatted contents.
    void setOutput( LineWriter & output ) { out = &output; }

    // After each counted output line: a full page starts the next one.
    void countLine();
    // In page format: a new page with its header; otherwise only the line count restarts.
    void startPage();
    // >>F0: a header without restarting the line count.
    void extraHeader() { writeHeader(); }
    // The contents are numbered i, ii, ... from 1; their first page has no form feed.
    void enterContentsMode();
    // Lines that are written but stay off the page count (the end of the contents).
    void addUncountedLine() { ++lineOnPage; }

    int currentLine() const { return lineOnPage; }
    const std::string & pageText() const { return text; }

    void armSuppression() { suppressionArmed = true; }
    void disarmSuppression() { suppressionArmed = false; }
    bool isSuppressionArmed() const { return suppressionArmed; }

private:
    void writeHeader();

    const FormatterSettings & settings;
    LineWriter * out = nullptr;
    int pageNumber = 1;
    int lineOnPage = 0;
    std::string text;
    bool contentsMode = false;
    int contentsPages = 0;
    bool suppressionArmed = false;
};

// True for a line that survives the blank-line suppression: it holds a letter, digit, one of
// + , . < > @ | or a box-drawing character that is not a plain rule.
bool hasVisibleContent( std::string_view line );

}
