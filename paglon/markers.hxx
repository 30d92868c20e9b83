#pragma once
// Recognising the marker lines that steer the formatting.

#include <string_view>

#include "text_util.hxx"

namespace paglon {

constexpr char FormFeed = '\f';
constexpr char BlackSquare = '\xFE';                   // ■, a sub-chapter line
constexpr std::string_view EscapedSquare = "\\\xFE";   // \■, an ordinary line beginning with ■
constexpr char SingleRule = '\xC4';                    // ─, under sub-headings and captions
constexpr char DoubleRule = '\xCD';                    // ═, under main headings and the contents title

inline bool isCommentLine( std::string_view line ) { return startsWith( line, "%" ); }
inline bool isCommentStart( std::string_view line ) { return startsWith( line, ">>%" ); }
inline bool isCommentEnd( std::string_view line ) { return startsWith( line, "<<%" ); }
inline bool startsJustifyOff( std::string_view line ) { return startsWithEither( line, ">>O", ">>o" ); }
inline bool startsJustifyOn( std::string_view line ) { return startsWithEither( line, "<<O", "<<o" ); }
inline bool isJustifyOff( std::string_view line ) { return line == ">>O" || line == ">>o"; }
inline bool isJustifyOn( std::string_view line ) { return line == "<<O" || line == "<<o"; }
inline bool isTableStart( std::string_view line ) { return startsWithEither( line, ">>T", ">>t" ); }
inline bool isTableEnd( std::string_view line ) { return line == "<<T" || line == "<<t"; }
inline bool isCaptionOnly( std::string_view line ) { return startsWithEither( line, ">>N", ">>n" ); }
inline bool isMarginStart( std::string_view line ) { return line == ">>|"; }
inline bool isMarginEnd( std::string_view line ) { return line == "<<|"; }
inline bool isExtraHeader( std::string_view line ) { return line == ">>F0" || line == ">>f0"; }
inline bool isPageBreak( std::string_view line ) { return line == ">>FF" || line == ">>ff"; }
inline bool isTarget( std::string_view line ) { return startsWith( line, ">>@" ); }
inline bool isHangingIndent( std::string_view line ) { return startsWith( line, "--" ); }
inline bool isIndent( std::string_view line ) { return startsWith( line, "++" ); }
inline bool startsWithFormFeed( std::string_view line ) { return !line.empty() && line.front() == FormFeed; }

}
