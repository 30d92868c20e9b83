#pragma once
// Which execution path `emulate` takes: translated blocks on an x86-64 Linux host (unless built
// with VOMEK_NO_TRANSLATION), else the reference loop's switch.

#if defined( __x86_64__ ) && defined( __linux__ ) && !defined( VOMEK_NO_TRANSLATION )
#define VOMEK_TRANSLATION 1
#endif
