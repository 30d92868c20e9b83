#include "dos/fcb_parse.hxx"

#include "cpu/i8086.hxx"
#include "dos/fcb.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/moxtrace.hxx"

#include <cstring>

namespace
{
constexpr size_t NameWidth = 8;
constexpr size_t ExtensionWidth = 3;
constexpr size_t NameOffset = 1;
constexpr size_t ExtensionOffset = NameOffset + NameWidth;
constexpr size_t RecordFieldsOffset = 12; // curBlock and recSize
constexpr size_t RecordFieldsLength = 4;
constexpr size_t TextLimit = 255;
constexpr uint8_t InvalidDrive = 0xff;

bool IsSeparator( char c ) { return 0 != c && nullptr != strchr( ":<|>+=;, \t", c ); }

// "?" is taken as well as the name characters: a search pattern is what this function is
// mostly asked to build.
bool IsNameChar( char c ) { return '?' == c || isFilenameChar( c ); }

char UpperChar( char c ) { return ( c >= 'a' && c <= 'z' ) ? (char) ( c - 'a' + 'A' ) : c; }

// Takes up to `width` name characters from text[at...] into `field` (padded with spaces).
size_t TakeField( const std::string & text, size_t at, size_t width, uint8_t * field )
{
    size_t taken = 0;
    while ( taken < width && at + taken < text.size() && IsNameChar( text[ at + taken ] ) )
        taken++;
    memset( field, ' ', width );
    for ( size_t i = 0; i < taken; i++ )
        field[ i ] = (uint8_t) UpperChar( text[ at + i ] );
    return taken;
}
} // namespace

ParsedFilename ParseFilename( const std::string & text, uint8_t control, uint8_t * fcb )
{
    ParsedFilename result;
    size_t at = 0;
    if ( control & ParseSkipSeparators )
        while ( at < text.size() && IsSeparator( text[ at ] ) )
            at++;
    // The drive prefix is looked for after the separators, so that a command tail such as
    // " b:name" is parsed as the name it holds; a space or control character ends the text
    // before any drive. A drive given is stored even where the control bits keep the FCB's
    // drive: they keep it only when the text names none.
    uint8_t drive = 0; // 1 = A:
    bool driveValid = true;
    if ( at + 1 < text.size() && (uint8_t) text[ at ] > ' ' && ':' == text[ at + 1 ] )
    {
        char letter = UpperChar( text[ at ] );
        driveValid = letter >= 'A' && letter - 'A' <= HighestDrivePresent();
        drive = ( letter >= 'A' && letter <= 'Z' ) ? (uint8_t) ( letter - 'A' + 1 ) : 0;
        at += 2;
    }

    if ( 0 != drive )
        fcb[ 0 ] = drive;
    else if ( !( control & ParseKeepDrive ) )
        fcb[ 0 ] = 0;
    if ( !( control & ParseKeepName ) )
        memset( fcb + NameOffset, ' ', NameWidth );
    if ( !( control & ParseKeepExtension ) )
        memset( fcb + ExtensionOffset, ' ', ExtensionWidth );
    memset( fcb + RecordFieldsOffset, 0, RecordFieldsLength );

    uint8_t name[ NameWidth ];
    size_t nameLength = TakeField( text, at, NameWidth, name );
    if ( 0 != nameLength )
        memcpy( fcb + NameOffset, name, NameWidth );
    size_t nameStart = at;
    at += nameLength;

    bool dot = at < text.size() && '.' == text[ at ];
    bool runOn = NameWidth == nameLength && at < text.size() && IsNameChar( text[ at ] );
    if ( dot || runOn )
    {
        at += dot ? 1 : 0;
        uint8_t ext[ ExtensionWidth ];
        size_t extLength = TakeField( text, at, ExtensionWidth, ext );
        if ( 0 != extLength || dot )
            memcpy( fcb + ExtensionOffset, ext, ExtensionWidth );
        at += extLength;
    }

    // Only what was taken as the name counts: a wildcard further on in a command tail
    // belongs to another argument.
    std::string taken = text.substr( nameStart, at - nameStart );
    result.al = !driveValid ? InvalidDrive : std::string::npos != taken.find_first_of( "*?" ) ? 1 : 0;
    star_to_question( reinterpret_cast<char *>( fcb + NameOffset ), NameWidth );
    star_to_question( reinterpret_cast<char *>( fcb + ExtensionOffset ), ExtensionWidth );
    result.consumed = at;
    return result;
}

void DosParseFilename()
{
    uint8_t * fcb = reinterpret_cast<uint8_t *>( FcbAt( cpu.get_es(), cpu.get_di() ) );
    if ( !fcb )
    {
        cpu.set_al( 0xff );
        return;
    }
    std::string text = ReadDosString( cpu.get_ds(), cpu.get_si(), TextLimit );
    ParsedFilename parsed = ParseFilename( text, cpu.al(), fcb );
    cpu.set_al( parsed.al );
    cpu.set_si( (uint16_t) ( cpu.get_si() + parsed.consumed ) );
    tracer.Trace( "  returning al %#x, si %04x\n", cpu.al(), cpu.get_si() );
}
