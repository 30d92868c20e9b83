#include "references.hxx"

#include "text_util.hxx"

namespace paglon {

namespace {

constexpr std::string_view ReferenceOpen = "{@";

struct Reference
{
    std::string before;   // trailing blanks removed
    std::string name;
    std::string after;   // as written after the closing brace
};

// The first complete reference in the line, if any.
std::optional<Reference> findReference( const std::string & line )
{
    const size_t open = line.find( ReferenceOpen );
    if( open == std::string::npos ) return std::nullopt;
    const size_t close = line.find( '}', open + ReferenceOpen.size() );
    if( close == std::string::npos ) return std::nullopt;   // an unclosed brace is plain text
    return Reference{ trimRightBlanks( line.substr( 0, open ) ),
                      trimBlanks( line.substr( open + 2, close - open - 2 ) ), line.substr( close + 1 ) };
}

// The text after a reference, joined to what precedes it.
std::string joinedAfter( const std::string & after )
{
    const std::string text = trimLeftBlanks( after );
    if( text.empty() ) return {};
    static constexpr std::string_view Punctuation = "!),.:;?";
    return Punctuation.find( text.front() ) != std::string_view::npos ? text : " " + text;
}

}

std::string removeReferences( std::string line, uint64_t & referencesSeen )
{
    while( auto reference = findReference( line ) ) {
        ++referencesSeen;
        const std::string after = joinedAfter( reference->after );
        line = reference->before + after;
    }
    return line;
}

std::string placeholderReferences( std::string line, uint64_t & referencesSeen )
{
    while( auto reference = findReference( line ) ) {
        ++referencesSeen;
        const std::string after = trimLeftBlanks( reference->after );
        if( !reference->before.empty() && !after.empty() )
            line = reference->before + " (->dummy)" + reference->after;
        else
            line = reference->before.empty() ? after : reference->before;
    }
    return line;
}

std::string resolveReferences( std::string line, const TargetLookup & lookup, uint64_t & referencesSeen )
{
    const std::string asGiven = line;
    while( auto reference = findReference( line ) ) {
        ++referencesSeen;
        const std::optional<std::string> target = lookup( reference->name );
        if( !target ) return asGiven;
        line = reference->before + ( reference->before.empty() ? "" : " " ) + *target + joinedAfter( reference->after );
    }
    return line;
}

}
