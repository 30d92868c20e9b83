#include "console.hxx"

#include <cstdio>
#include <iostream>

#include "host_console.hxx"

namespace paglon {

void Console::text( std::string_view cp437 ) { writeMessage( cp437 ); }

void Console::line( std::string_view cp437 )
{
    std::string withEnd( cp437 );
    withEnd += '\n';
    writeMessage( withEnd );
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
