#pragma once
// The pieces of the disassembler's text: hexadecimal and decimal numbers, and a mnemonic with
// its operands in their column.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

namespace disassembly
{
constexpr size_t OperandColumn = 7;

inline std::string hex2( unsigned v )
{
    char buf[ 8 ];
    std::snprintf( buf, sizeof buf, "%02xh", v & 0xFF );
    return buf;
}

inline std::string hex4( unsigned v )
{
    char buf[ 8 ];
    std::snprintf( buf, sizeof buf, "%04xh", v & 0xFFFF );
    return buf;
}

inline std::string decimal( int v ) { return std::to_string( v ); }

// Mnemonic, then spaces up to the operand column (at least one), then the operands.
inline std::string instruction( const char * mnemonic, const std::string & operands = {} )
{
    std::string text = mnemonic;
    if ( operands.empty() )
    {
        while ( !text.empty() && ' ' == text.back() )
            text.pop_back();
        return text;
    }
    if ( text.size() >= OperandColumn && ' ' != text.back() )
        text += ' ';
    text.resize( std::max( text.size(), OperandColumn ), ' ' );
    return text + operands;
}

inline std::string pair( const std::string & a, const std::string & b ) { return a + ", " + b; }
} // namespace disassembly
