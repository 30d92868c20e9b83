#pragma once
// Every user message exists in English and German; one language is chosen per run.

#include <string_view>

namespace vyk {

struct TextPair
{
    std::string_view english;
    std::string_view german;
};

enum class Language
{
    English,
    German
};

// The language of this run, chosen once at start from the configuration block.
void SetLanguage( Language language );
Language CurrentLanguage();
std::string_view Say( const TextPair & text );

} // namespace vyk
