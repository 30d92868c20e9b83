#pragma once
// The status screen as a tmux pane shows it, for the terminal tests of every build of vyk.

#include "tmux_server.hxx"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyk::test {

// The text of a row from `column` on (both counted from 1).
inline std::string At( const std::string & row, int column, std::size_t length )
{
    // The screen's glyphs are several bytes each in UTF-8: count characters, not bytes.
    std::size_t byte = 0;
    for ( int c = 1; c < column && byte < row.size(); ++c )
    {
        ++byte;
        while ( byte < row.size() && ( static_cast<unsigned char>( row[byte] ) & 0xC0 ) == 0x80 )
            ++byte;
    }
    return byte < row.size() ? row.substr( byte, length ) : std::string();
}

// The box of a sender that waits for its receiver, on a terminal of 80 x 25, in `pane`.
inline void ExpectTheWaitingSenderBox( const TmuxServer & tmux, const std::string & pane )
{
    std::string bar;
    for ( int i = 0; i < 40; ++i )
        bar += "░";
    const struct
    {
        int row;
        int column;
        std::string text;
    } shown[] = { { 5, 14, "  Holvar Zmodem v1.27" },
                  { 5, 59, "Sending" },
                  { 7, 16, "File" },
                  { 7, 44, "Batch" },
                  { 14, 16, "cps" },
                  { 15, 44, "CRC" },
                  { 17, 26, bar },
                  { 19, 16, "Status" },
                  { 19, 26, "Waiting for receiver ..." } };
    for ( const auto & s : shown )
        EXPECT_EQ( At( tmux.row( pane, s.row ), s.column, s.text.size() ), s.text ) << "row " << s.row;
}

} // namespace vyk::test
