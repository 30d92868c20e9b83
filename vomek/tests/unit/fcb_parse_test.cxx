// Parse filename (29h) on a table of texts and control bits, and the int 21h function on the
// registers: AL, SI and the FCB at ES:DI.

#include "cpu/i8086.hxx"
#include "dos/fcb_parse.hxx"
#include "dos/int21.hxx"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// What the FCB holds before each call: drive 7, a name and extension, record fields set.
const uint8_t Before[ 16 ] = { 7, 'K', 'E', 'E', 'P', 'N', 'A', 'M', 'E', 'K', 'E', 'P', 1, 2, 3, 4 };
} // namespace

TEST( FcbParse, FillsTheFcbAsTheControlBitsAsk )
{
    struct Case
    {
        const char * text;
        uint8_t control;
        uint8_t al;
        size_t consumed;
        uint8_t drive;
        const char * fields;
    } cases[] = {
        { "c:foo.txt", 0x00, 0, 9, 3, "FOO     TXT" },
        { "*.c", 0x00, 1, 3, 0, "????????C  " },
        { "ab*.c", 0x00, 1, 5, 0, "AB??????C  " },
        { "*", 0x00, 1, 1, 0, "????????   " },
        { "*.*", 0x00, 1, 3, 0, "???????????" },
        { "fo?.?at", 0x00, 1, 7, 0, "FO?     ?AT" },
        { " ;b:x*.y z", 0x01, 1, 8, 2, "X???????Y  " },
        { " foo", 0x00, 0, 0, 0, "           " }, // separators are skipped only with bit 0
        { "\t=+<>|,foo", 0x01, 0, 10, 0, "FOO        " },
        { "abcdefghijk", 0x00, 0, 11, 0, "ABCDEFGHIJK" }, // eight characters run on into the extension
        { "abcdefgh.ij", 0x00, 0, 11, 0, "ABCDEFGHIJ " },
        { "abcdefghijkl", 0x00, 0, 11, 0, "ABCDEFGHIJK" },
        { "name.extension", 0x00, 0, 8, 0, "NAME    EXT" },
        { "foo.txt *.c", 0x00, 0, 7, 0, "FOO     TXT" }, // the "*" belongs to the next argument
        { "Read.Me\r", 0x00, 0, 7, 0, "READ    ME " },
        { "^_$~!.1", 0x00, 0, 7, 0, "^_$~!   1  " },
        { "cpi-head.exe", 0x00, 0, 12, 0, "CPI-HEADEXE" }, // every character DOS takes into a name
        { "#%&'()@.`{}", 0x00, 0, 11, 0, "#%&'()@ `{}" },
        { "\x84\x94\x81.\xe1", 0x00, 0, 5, 0, "\x84\x94\x81     \xe1  " }, // code page letters stay as they are
        { "a\"b", 0x00, 0, 1, 0, "A          " },                          // terminators end the name
        { "a[b]", 0x00, 0, 1, 0, "A          " },
        { "a/b", 0x00, 0, 1, 0, "A          " },
        { "a\\b", 0x00, 0, 1, 0, "A          " },
        { "a\x7f"
          "b",
          0x00, 0, 1, 0, "A          " },
        { "a\x01"
          "b",
          0x00, 0, 1, 0, "A          " },
        { ".c", 0x0e, 0, 2, 7, "KEEPNAMEC  " }, // keep drive and name
        { ".c", 0x00, 0, 2, 0, "        C  " },
        { "foo", 0x08, 0, 3, 0, "FOO     KEP" },  // keep the extension
        { "foo.", 0x08, 0, 4, 0, "FOO        " }, // an explicit empty extension
        { "", 0x0f, 0, 0, 7, "KEEPNAMEKEP" },
        { " \t,", 0x01, 0, 3, 0, "           " },   // no name: AL 0, not the control bits
        { "x:", 0x00, 0xff, 2, 24, "           " }, // X: is no drive here
        { "A:foo", 0x02, 0, 5, 1, "FOO        " },  // a drive given replaces the kept one
        { "1:foo", 0x00, 0xff, 5, 0, "FOO        " },
        { "\r:foo", 0x00, 0, 0, 0, "           " }, // the end of a command line comes first
    };
    for ( const Case & c : cases )
    {
        uint8_t fcb[ 16 ];
        memcpy( fcb, Before, sizeof fcb );
        ParsedFilename parsed = ParseFilename( c.text, c.control, fcb );
        EXPECT_EQ( c.al, parsed.al ) << c.text;
        EXPECT_EQ( c.consumed, parsed.consumed ) << c.text;
        EXPECT_EQ( c.drive, fcb[ 0 ] ) << c.text;
        EXPECT_EQ( std::string( c.fields ), std::string( (const char *) fcb + 1, 11 ) ) << c.text;
        for ( int i = 12; i < 16; i++ )
            EXPECT_EQ( 0, fcb[ i ] ) << c.text << " byte " << i;
    }
}

TEST( FcbParse, Int21hAdvancesSiAndSetsAl )
{
    memset( memory, 0, 0x20000 );
    const uint16_t segment = 0x1000;
    strcpy( (char *) i8086::flat_address( segment, 0x100 ), "c:foo.txt" );
    cpu.set_ds( segment );
    cpu.set_es( segment );
    cpu.set_si( 0x100 );
    cpu.set_di( 0x200 );
    cpu.set_ax( 0x2900 );
    handle_int_21( 0x29 );
    EXPECT_EQ( 0, cpu.al() );
    EXPECT_EQ( 0x109, cpu.get_si() );
    EXPECT_EQ( 0, memcmp( i8086::flat_address( segment, 0x201 ), "FOO     TXT", 11 ) );

    // An FCB that would reach beyond the emulated memory is refused, nothing written.
    cpu.set_es( 0xffff );
    cpu.set_di( 0xfff0 );
    cpu.set_si( 0x100 );
    cpu.set_ax( 0x2900 );
    handle_int_21( 0x29 );
    EXPECT_EQ( 0xff, cpu.al() );
    EXPECT_EQ( 0x100, cpu.get_si() );
}
