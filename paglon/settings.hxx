#pragma once
// The formatter settings, fixed by the command line before formatting starts.

#include <string>

#include "line_engine.hxx"

namespace paglon {

inline const std::string DefaultStartHeading = "I Einf\x81hrung";   // "I Einführung" in cp437
inline const std::string DefaultHeaderName = "Brivo";
inline const std::string DefaultContentsName = "Inhalt";
inline const std::string DefaultLogName = "PAGLON.LOG";
constexpr int DefaultLineWidth = 71;
constexpr int DefaultLeftMargin = 3;
constexpr int DefaultLinesPerPage = 60;

struct FormatterSettings
{
    int lineWidth = DefaultLineWidth;
    int leftMargin = DefaultLeftMargin;
    bool marginMarkOff = false;
    int linesPerPage = DefaultLinesPerPage;
    std::string startHeading = DefaultStartHeading;
    std::string headerName = DefaultHeaderName;
    std::string contentsName = DefaultContentsName;
    bool extendedMode = false;
    bool pageFormat = false;
    bool justifyAtStart = true;     // -o turns it off
    bool neverJustify = false;      // -oo
    bool report = false;            // -v
    bool crossReferences = false;   // -x
    bool keepTempFiles = false;     // --
    bool utf8 = false;              // -u

    EngineSettings engine() const { return { lineWidth, leftMargin, marginMarkOff, neverJustify }; }
};

}
