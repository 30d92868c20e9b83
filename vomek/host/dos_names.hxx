#pragma once
// The rules of DOS 8.3 names, without any file system: validity, the NAME~N.EXT aliases given
// to host names that are not valid short names, and wildcard matching on the 11-character
// name-and-extension form that DOS compares.

#include <string>

std::string UpperAscii( std::string text );
bool EqualsIgnoringCase( const std::string & a, const std::string & b );

// A character DOS takes into a file name: letters, digits, bytes 80h-FFh (national letters of
// the code page) and ! # $ % & ' ( ) - @ ^ _ ` { } ~. Wildcards are not among them.
bool IsDosNameChar( char c );

// False for a name part that DOS could not hold, one with a control character or one of
// " [ ] | < > + = ; , : inside it (a path separator never is inside a part). Wildcards and
// spaces pass: whether they may stand there is the caller's to decide.
bool IsHoldableNamePart( const std::string & part );

// True for a name DOS could have written itself (case ignored): 1-8 name characters, an
// optional dot with 1-3 extension characters, only characters DOS allows in names.
bool IsValidShortName( const std::string & name );

// The n-th alias candidate for a host name (n >= 1): up to 6 (fewer for large n) cleaned name
// characters, "~n", and up to 3 characters of the last extension, all upper case.
std::string MakeShortAlias( const std::string & hostName, int n );

// The 11 characters DOS matches: the name padded to 8, the extension padded to 3; a "*"
// turns the rest of its field into "?". Characters beyond a field's width are dropped.
// "." and ".." keep their dots in the name field.
std::string ToPatternFields( const std::string & name );

bool HasWildcards( const std::string & name );

// Does `shortName` (an 8.3 name) match the DOS pattern `pattern` ("*.*", "FOO?.C", "*")?
// "?" matches any character or the padding, so "*.*" also matches names without extension,
// and "*" alone only names without one.
bool MatchesDosPattern( const std::string & pattern, const std::string & shortName );
// The same on the 11-character forms of both (ToPatternFields).
bool MatchesPatternFields( const std::string & patternFields, const std::string & nameFields );
