// Terminal bytes as PC keys.

#include "screen/key_decoder.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

struct KeyCase
{
    const char * label;
    std::string bytes;
    std::vector<Key> keys;
};

class KeyDecoding : public ::testing::TestWithParam<KeyCase>
{};

TEST_P( KeyDecoding, BytesBecomeKeys ) { EXPECT_EQ( DecodeKeys( GetParam().bytes ), GetParam().keys ); }

const Key Extended{ true, 0 };

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoding,
    ::testing::Values( KeyCase{ "LoneEsc", "\x1b", { { false, 0x1B } } }, KeyCase{ "CursorUp", "\x1b[A", { Extended } },
                       KeyCase{ "F5ThenA", "\x1b[15~a", { Extended, { false, 'a' } } },
                       KeyCase{ "Ss3F1", "\x1bOP", { Extended } }, KeyCase{ "CtrlS", "\x13", { { false, 0x13 } } },
                       KeyCase{ "Enter", "\r", { { false, 0x0D } } }, KeyCase{ "LineFeedIsEnter", "\n", { { false, 0x0D } } },
                       KeyCase{ "DeleteIsBackspace", "\x7f", { { false, 0x08 } } },
                       KeyCase{ "Umlauts", "\xc3\xa4\xc3\x9f", { { false, 0x84 }, { false, 0xE1 } } },
                       KeyCase{ "NotInCodePage",
                                "\xe2\x82\xac"
                                "x",
                                { { false, 'x' } } },
                       KeyCase{ "AltKey", "\x1bx", { Extended } } ),
    []( const auto & param_info ) { return std::string( param_info.param.label ); } );

} // namespace
} // namespace vyk
