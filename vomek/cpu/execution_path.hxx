#pragma once
// Which execution path `emulate` takes: translated blocks on an x86-64 host whose calling
// convention the translator knows (unless built with VOMEK_NO_TRANSLATION), else the reference
// loop's switch.

#include "cpu/translator/host_abi.hxx"

#if defined( VOMEK_TRANSLATOR_HOST ) && !defined( VOMEK_NO_TRANSLATION )
#define VOMEK_TRANSLATION 1
#endif
