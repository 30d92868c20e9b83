#pragma once
// Heading types, their normalisation and numbers: how extended mode recognises chapter lines.

#include <array>
#include <string>
#include <string_view>

namespace paglon {

enum class HeadingType
{
    None = 0,            // anything else
    Roman = 1,           // II Installation
    Numeric = 2,         // 1.2 Aufbau, 3. Teil
    CapitalLetter = 3,   // A. Anhang
    SmallLetter = 4,     // b. Beispiel
    SingleWord = 5,      // Index
};

// Tabs to blanks, blanks removed at both ends.
std::string tidyLine( std::string_view line );
std::string firstWord( std::string_view tidy );
// The type of a tidied line, without the rule for lines shorter than two characters.
HeadingType headingTypeOf( std::string_view tidy );
// One blank between number and title; "1.2." loses its last period, "1." and "a." keep theirs.
std::string normaliseHeading( std::string_view line );

int romanValue( std::string_view numeral );
std::string smallRoman( int value );

// The number registers: per type the first word of the latest line of that type (type 1 with
// its value), for type 5 the latest such line itself.
struct NumberRegisters
{
    std::array<std::string, 6> number;
    int romanNumber = 0;
};

// Classifies lines in text order, keeping the type for short lines and the registers current.
class HeadingClassifier
{
public:
    HeadingType classify( std::string_view line );
    const NumberRegisters & registers() const { return current; }

private:
    HeadingType lastType = HeadingType::None;
    NumberRegisters current;
};

bool isLetterType( HeadingType type );   // 2, 3 or 4: the types that set a chapter number

}
