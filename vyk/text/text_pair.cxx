#include "text/text_pair.hxx"

namespace vyk {

namespace {
Language s_language = Language::English;
}

void SetLanguage( Language language ) { s_language = language; }
Language CurrentLanguage() { return s_language; }

std::string_view Say( const TextPair & text ) { return s_language == Language::English ? text.english : text.german; }

} // namespace vyk
