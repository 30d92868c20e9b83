#include "console.hxx"

#include <cstdio>
#include <iostream>

#include "cp437.hxx"

namespace paglon {

void Console::text( std::string_view cp437 )
{
    const std::string shown = utf8 ? cp437ToUtf8( cp437 ) : std::string( cp437 );
    std::fwrite( shown.data(), 1, shown.size(), stdout );
}

void Console::line( std::string_view cp437 )
{
    text( cp437 );
    std::fputc( '\n', stdout );
}

std::string Console::readAnswer()
{
    std::fflush( stdout );
    std::string answer;
    if( !std::getline( std::cin, answer ) ) return {};
    if( !answer.empty() && answer.back() == '\r' ) answer.pop_back();
    return answer;
}

}
