// The name a wildcard rename gives each file it selects, as DOS forms it position by position.

#include "dos/fcb.hxx"
#include "dos/fcb_matching.hxx"
#include "host/dos_names.hxx"

#include <gtest/gtest.h>

namespace
{
struct RenameCase
{
    const char * oldName;   // the file's 8.3 name
    const char * newFields; // the 11 bytes at FCB+17
    const char * expected;  // NAME.EXT of the new name
};

TEST( FcbMatching, WildcardRenameTakesTheOldCharacterAtEachQuestionMark )
{
    const RenameCase cases[] = {
        { "ONE.OLD", "????    NEW", "ONE.NEW" },
        { "ONE.OLD", "???2    ???", "ONE2.OLD" },
        { "LONGFI~1.OLD", "????????TXT", "LONGFI~1.TXT" },
        { "READ.ME", "X???????BAK", "XEAD.BAK" },
        { "A.TXT", "????????   ", "A" },       // no extension left
        { "AB.TXT", "???X    ???", "AB.TXT" }, // a name field ends at its first space
        { "NOEXT", "????????BAK", "NOEXT.BAK" },
        { "TWO.TMP", "*       OLD", "*.OLD" }, // "*" is taken as it is
    };
    for ( const RenameCase & c : cases )
    {
        std::string fields = RenamedFcbFields( ToPatternFields( c.oldName ), reinterpret_cast<const uint8_t *>( c.newFields ) );
        std::string name;
        EXPECT_TRUE( FcbFileName( reinterpret_cast<const uint8_t *>( fields.data() ), name ) ) << c.oldName;
        EXPECT_EQ( c.expected, name ) << c.oldName << " -> " << c.newFields;
    }
}
} // namespace
