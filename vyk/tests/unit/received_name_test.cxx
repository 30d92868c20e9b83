// Where received files go and under which names; the sender's names are outside input.

#include "session/received_name.hxx"
#include "session/renamed_name.hxx"

#include "run_program.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

struct NameCase
{
    const char * offered;
    bool subdirectories;
    const char * stored; // directory and name below the target, "/" separated
};

class ReceivedNames : public ::testing::TestWithParam<NameCase>
{};

TEST_P( ReceivedNames, StayBelowTheTargetAsDosNames )
{
    const NameCase & c = GetParam();
    NameRules rules;
    rules.target.directory = "IN";
    rules.subdirectories = c.subdirectories;
    EXPECT_EQ( ChooseReceivedName( c.offered, rules ).full().generic_string(), std::string( "IN/" ) + c.stored );
}

INSTANTIATE_TEST_SUITE_P( Table, ReceivedNames,
                          ::testing::Values( NameCase{ "../src/My File.tar.gz", false, "MY-FILE.TAR" },
                                             NameCase{ "verylongname.text", false, "VERYLONG.TEX" },
                                             NameCase{ ".profile", false, "PROFILE" }, NameCase{ "readme", false, "README" },
                                             NameCase{ "c:\\dir\\a.b", false, "A.B" }, NameCase{ "con", false, "$CON" },
                                             NameCase{ "", false, "NONAME.$$$" }, NameCase{ "..", false, "NONAME.$$$" },
                                             NameCase{ "a*b?c|d.t\"x", false, "A-B-C-D.T-X" },
                                             NameCase{ "docs/a.txt", true, "DOCS/A.TXT" }, NameCase{ "../x", true, "X" },
                                             NameCase{ "../../../x", true, "X" }, NameCase{ "/etc/x", true, "ETC/X" },
                                             NameCase{ "C:\\x", true, "X" }, NameCase{ "C:\\..\\..\\x", true, "X" },
                                             NameCase{ "a/./../b/../../c", true, "A/B/C" },
                                             NameCase{ "d:/top/sub dir/f.txt", true, "TOP/SUB-DIR/F.TXT" },
                                             NameCase{ "//server/share/f", true, "SERVER/SHARE/F" } ) );

// Windows keeps more device names than DOS, in every folder and with any extension; a name
// that is no UTF-8 (a DOS sender's code page 437) becomes its Unicode letters there.
TEST( ReceivedNames, HostDeviceNamesAndDosLettersAreSafe )
{
    struct HostCase
    {
        const char * offered;
        const char * onWindows;
        const char * elsewhere;
    };
    const HostCase cases[] = { { "com5.txt", "$COM5.TXT", "COM5.TXT" },
                               { "lpt9", "$LPT9", "LPT9" },
                               { "conout$", "$CONOUT$", "CONOUT$" },
                               { "com1.x", "$COM1.X", "$COM1.X" },
                               { "\x8e" "rger.txt", "\xc3\x84RGER.TXT", "\x8eRGER.TXT" } };
    for ( const HostCase & c : cases )
        EXPECT_EQ( PathText( ChooseReceivedName( c.offered, NameRules{} ).full() ), HostIsWindows() ? c.onWindows : c.elsewhere )
            << c.offered;
}

TEST( MailNames, PacketsAndBundlesGoToTheMailPath )
{
    NameRules rules;
    rules.target.directory = "IN";
    rules.fidoMailPath = "MAIL";
    EXPECT_EQ( ChooseReceivedName( "0000ffff.mo1", rules ).directory.string(), "MAIL" );
    EXPECT_EQ( ChooseReceivedName( "abcdef12.pkt", rules ).directory.string(), "MAIL" );
    EXPECT_EQ( ChooseReceivedName( "0000ffff.mox", rules ).directory.string(), "IN" );
    rules.anyDayBundles = true;
    EXPECT_EQ( ChooseReceivedName( "0000ffff.mox", rules ).directory.string(), "MAIL" );
    EXPECT_EQ( ChooseReceivedName( "readme.txt", rules ).directory.string(), "IN" );
}

TEST( ReceivedNames, AFixedNameIsUsedAsGiven )
{
    NameRules rules;
    rules.target = { "IN", "FILE.ZIP" };
    rules.subdirectories = true;
    EXPECT_EQ( ChooseReceivedName( "../whatever/else.txt", rules ).full().generic_string(), "IN/FILE.ZIP" );
}

TEST( RenamedNames, CountersReplaceTheEndOfTheExtension )
{
    EXPECT_EQ( RenamedName( "FILE.ZIP", 1 ), "FILE.ZI1" );
    EXPECT_EQ( RenamedName( "FILE.ZIP", 9 ), "FILE.ZI9" );
    EXPECT_EQ( RenamedName( "FILE.ZIP", 10 ), "FILE.Z10" );
    EXPECT_EQ( RenamedName( "FILE.ZIP", 99 ), "FILE.Z99" );
    EXPECT_EQ( RenamedName( "FILE", 1 ), "FILE.001" );
    EXPECT_EQ( RenamedName( "FILE", 42 ), "FILE.042" );
    EXPECT_EQ( RenamedName( "FILE.C", 1 ), "FILE.C01" );
    EXPECT_EQ( RenamedName( "FILE.C", 10 ), "FILE.C10" );
}

TEST( RenamedNames, TheFirstFreeOneIsTaken )
{
    TempDir dir;
    WriteFile( dir.file( "FILE.ZIP" ), "" );
    WriteFile( dir.file( "FILE.ZI1" ), "" );
    EXPECT_EQ( FirstFreeRenamedName( dir.path(), "FILE.ZIP" ).value_or( "" ), "FILE.ZI2" );
    for ( int i = 2; i <= 99; ++i )
        WriteFile( dir.file( RenamedName( "FILE.ZIP", i ) ), "" );
    EXPECT_FALSE( FirstFreeRenamedName( dir.path(), "FILE.ZIP" ) );
}

} // namespace
} // namespace vyk
