#include "frontend/version.hxx"

#include "host/mox_os.hxx"

#include <cstdio>

#ifndef PACKAGE_VERSION
#define PACKAGE_VERSION "unreleased"
#endif

#ifndef VOMEK_BUILD_KIND
#define VOMEK_BUILD_KIND "release"
#endif

namespace
{
const char * TargetProcessor()
{
#if defined( __x86_64__ )
    return "amd64";
#elif defined( __aarch64__ )
    return "arm64";
#elif defined( __i386__ )
    return "x86";
#else
    return "unknown";
#endif
}

const char * Compiler()
{
#if defined( __clang__ )
    return "clang " __clang_version__;
#elif defined( __GNUC__ )
    return "g++ " __VERSION__;
#else
    return "unknown compiler";
#endif
}
} // namespace

const char * build_string()
{
    static char text[ 300 ];
    if ( 0 == text[ 0 ] )
    {
        // __DATE__ is "Mmm dd yyyy"; the line shows it as "dd Mmm yyyy".
        static const char date[] = __DATE__;
        char day0 = ( ' ' == date[ 4 ] ) ? '0' : date[ 4 ];
        snprintf( text, sizeof text, "Built for %s %s on %c%c %c%c%c %s %s by %s on %s\n", TargetProcessor(), VOMEK_BUILD_KIND,
                  day0, date[ 5 ], date[ 0 ], date[ 1 ], date[ 2 ], &date[ 7 ], __TIME__, Compiler(), HostSystemName() );
    }
    return text;
}

const char * package_version() { return PACKAGE_VERSION; }
