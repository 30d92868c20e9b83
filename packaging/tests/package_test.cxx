// The Debian package as a user gets it: built with CPack from this tree, listed with dpkg-deb -c,
// unpacked, and every program in it answering --version.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Package
{
    std::string deb;
    std::string contents; // dpkg-deb -c
};

Package BuildPackage( const TempDir & dir )
{
    Package package;
    const ProgramResult built = RunProgram( { { CPACK_PROGRAM, "--config", CPACK_CONFIG, "-B", dir.path() } } );
    EXPECT_EQ( built.exitCode, 0 ) << built.out << built.err;
    for ( const auto & entry : fs::directory_iterator( dir.path() ) )
        if ( entry.path().extension() == ".deb" )
            package.deb = entry.path().string();
    if ( package.deb.empty() )
        return package;
    const ProgramResult listed = RunProgram( { { "/usr/bin/dpkg-deb", "-c", package.deb } } );
    EXPECT_EQ( listed.exitCode, 0 ) << listed.err;
    package.contents = listed.out;
    return package;
}

// One package build serves all checks, to keep the test quick.
TEST( DebianPackage, HoldsProgramsLinksManPagesAndCopyrightAndEveryProgramRunsVersion )
{
    TempDir dir;
    const Package package = BuildPackage( dir );
    ASSERT_FALSE( package.deb.empty() );
    EXPECT_EQ( fs::path( package.deb ).filename().string().rfind( "vomek-vyk-paglon_" PACKAGE_VERSION "_", 0 ), 0u ) << package.deb;

    std::vector<std::string> expected = {
        " ./usr/bin/vomek\n",
        " ./usr/bin/vyk\n",
        " ./usr/bin/vyk-config\n",
        " ./usr/bin/paglon\n",
        " ./usr/share/man/man1/vomek.1\n",
        " ./usr/share/man/man1/vyk.1\n",
        " ./usr/share/man/man1/vyk-config.1\n",
        " ./usr/share/man/man1/paglon.1\n",
        " ./usr/share/doc/vomek-vyk-paglon/copyright\n",
    };
    if ( SZ_RZ_LINKS )
        expected.insert( expected.end(),
                         { " ./usr/bin/sz -> vyk\n", " ./usr/bin/rz -> vyk\n", " ./usr/share/man/man1/sz.1 -> vyk.1\n",
                           " ./usr/share/man/man1/rz.1 -> vyk.1\n" } );
    for ( const std::string & entry : expected )
        EXPECT_NE( package.contents.find( entry ), std::string::npos ) << "missing:" << entry << package.contents;

    TempDir root;
    const ProgramResult unpacked = RunProgram( { { "/usr/bin/dpkg-deb", "-x", package.deb, root.path() } } );
    ASSERT_EQ( unpacked.exitCode, 0 ) << unpacked.err;
    int programs = 0;
    for ( const auto & entry : fs::directory_iterator( fs::path( root.path() ) / "usr/bin" ) )
    {
        const std::string name = entry.path().filename().string();
        // sz and rz are vyk under another name.
        const std::string shown = name == "sz" || name == "rz" ? "vyk" : name;
        const ProgramResult r = RunProgram( { { entry.path().string(), "--version" } } );
        EXPECT_EQ( r.exitCode, 0 ) << name << ": " << r.out << r.err;
        EXPECT_EQ( r.out.rfind( shown + " " PACKAGE_VERSION "\n", 0 ), 0u ) << name << ": " << r.out;
        ++programs;
    }
    EXPECT_EQ( programs, SZ_RZ_LINKS ? 6 : 4 );

    // The licence of the sources, in the machine-readable form.
    const std::string copyright = ReadFile( root.path() + "/usr/share/doc/vomek-vyk-paglon/copyright" );
    for ( const char * part : { "\nCopyright: 2027 the vomek, vyk and paglon authors\n",
                                "\nLicense: Expat\n Permission is hereby granted", "\n .\n THE SOFTWARE IS PROVIDED \"AS IS\"" } )
        EXPECT_NE( copyright.find( part ), std::string::npos ) << part << copyright;
}

} // namespace
