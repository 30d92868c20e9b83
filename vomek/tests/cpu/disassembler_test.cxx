// Disassembly texts, the sequence check and the instruction trace line.

#include "test_host.hxx"

#include "cpu/mox8086d.hxx"
#include "host/moxtrace.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
struct DisassemblyCase
{
    std::vector<uint8_t> bytes;
    const char * text;
    uint8_t length;
    CpuModel model = CpuModel::I8086;
};

void PrintTo( const DisassemblyCase & c, std::ostream * os ) { *os << c.text; }

class Disassembly : public testing::TestWithParam<DisassemblyCase>
{};

TEST_P( Disassembly, Text )
{
    std::vector<uint8_t> bytes = GetParam().bytes;
    bytes.resize( 8, 0 );
    CDisassemble8086 d;
    EXPECT_STREQ( GetParam().text, d.Disassemble( bytes.data(), GetParam().model ) );
    EXPECT_EQ( GetParam().length, d.BytesConsumed() );
}

const DisassemblyCase disassembly_cases[] = {
    { { 0x8B, 0x46, 0xFE }, "mov    ax, word ptr [bp-2]", 3 },
    { { 0x8B, 0x46, 0x04 }, "mov    ax, word ptr [bp+4]", 3 },
    { { 0x89, 0xD8 }, "mov    ax, bx", 2 },
    { { 0x88, 0x27 }, "mov    byte ptr [bx], ah", 2 },
    { { 0x8A, 0x84, 0x00, 0x10 }, "mov    al, byte ptr [si+1000h]", 4 },
    { { 0x74, 0xFE }, "je     -2", 2 },
    { { 0x64, 0x02 }, "je     2", 2 },
    { { 0x7F, 0x10 }, "jg     16", 2 },
    { { 0x26 }, "es segment override", 1 },
    { { 0x3E }, "ds segment override", 1 },
    { { 0xF2 }, "repne", 1 },
    { { 0xF3 }, "repe", 1 },
    { { 0xF0 }, "lock", 1 },
    { { 0xE2, 0xFE }, "loop   -2", 2 },
    { { 0xE0, 0xFC }, "loopnz -4", 2 },
    { { 0x80, 0x3E, 0x34, 0x12, 0x05 }, "cmpb   byte ptr [1234h], 05h", 5 },
    { { 0x83, 0xC3, 0xFF }, "add    bx, ffffh", 3 },
    { { 0x81, 0x87, 0x00, 0x10, 0x34, 0x12 }, "add    word ptr [bx+1000h], 1234h", 6 },
    { { 0x05, 0x34, 0x12 }, "add    ax, 1234h", 3 },
    { { 0x3C, 0x0D }, "cmp    al, 0dh", 2 },
    { { 0xD3, 0xE0 }, "sal    ax, cl", 2 },
    { { 0xD0, 0xF8 }, "sar    al, 1", 2 },
    { { 0xD1, 0x32 }, "setmo  word ptr [bp+si], 1", 2 },
    { { 0xF7, 0xF3 }, "div    bx", 2 },
    { { 0xF6, 0xC4, 0x80 }, "test   ah, 80h", 3 },
    { { 0xFE, 0x06, 0x00, 0x02 }, "inc    byte ptr [0200h]", 4 },
    { { 0xFF, 0x16, 0x00, 0x02 }, "call   word ptr [0200h]", 4 },
    { { 0xFF, 0x1F }, "call far word ptr [bx]", 2 },
    { { 0x9A, 0x34, 0x12, 0x00, 0xF0 }, "call   far f000h:1234h", 5 },
    { { 0xEA, 0x00, 0x00, 0xFF, 0xFF }, "jmp    far ffffh:0000h", 5 },
    { { 0xE8, 0x10, 0x00 }, "call   0010h", 3 },
    { { 0xE9, 0xFD, 0xFF }, "jmp    near fffdh", 3 },
    { { 0xEB, 0x05 }, "jmp    short 5", 2 },
    { { 0xF8 }, "clc    ; (clear carry flag)", 1 },
    { { 0xF9 }, "stc    ; (set carry)", 1 },
    { { 0xFA }, "cli    ; (clear interrupt flag)", 1 },
    { { 0xFB }, "sti    ; (set interrupt flag)", 1 },
    { { 0xFC }, "cld    ; (clear direction flag)", 1 },
    { { 0xFD }, "std    ; (set direction flag)", 1 },
    { { 0x69, 0x21 }, "fint   21h", 2 },
    { { 0xCD, 0x21 }, "int    21h", 2 },
    { { 0xC2, 0x04, 0x00 }, "ret    0004h", 3 },
    { { 0xCB }, "retf", 1 },
    { { 0xA4 }, "movsb", 1 },
    { { 0xAF }, "scasw", 1 },
    { { 0xA1, 0x00, 0x01 }, "mov    ax, word ptr [0100h]", 3 },
    { { 0xA2, 0x00, 0x01 }, "mov    byte ptr [0100h], al", 3 },
    { { 0xB4, 0x09 }, "mov    ah, 09h", 2 },
    { { 0xB8, 0x34, 0x12 }, "mov    ax, 1234h", 3 },
    { { 0x8C, 0xD8 }, "mov    ax, ds", 2 },
    { { 0x8E, 0xD8 }, "mov    ds, ax", 2 },
    { { 0xC4, 0x1E, 0x00, 0x01 }, "les    bx, word ptr [0100h]", 4 },
    { { 0x8D, 0x36, 0x80, 0x00 }, "lea    si, word ptr [0080h]", 4 },
    { { 0xC6, 0x07, 0x41 }, "mov    byte ptr [bx], 41h", 3 },
    { { 0x06 }, "push   es", 1 },
    { { 0x1F }, "pop    ds", 1 },
    { { 0x50 }, "push   ax", 1 },
    { { 0x4F }, "dec    di", 1 },
    { { 0x93 }, "xchg   ax, bx", 1 },
    { { 0x90 }, "nop", 1 },
    { { 0xE4, 0x60 }, "in     al, 60h", 2 },
    { { 0xEE }, "out    dx, al", 1 },
    { { 0xD4, 0x0A }, "aam    0ah", 2 },
    { { 0xDD, 0x07 }, "esc    word ptr [bx]", 2 },
    { { 0x27 }, "daa", 1 },
    { { 0xF1 }, "NYI", 1 },
};

INSTANTIATE_TEST_SUITE_P( Texts, Disassembly, testing::ValuesIn( disassembly_cases ) );

// The same bytes where an 80286 decodes them otherwise; the rest as on the 8086.
constexpr CpuModel I286 = CpuModel::I80286;
const DisassemblyCase disassembly_cases_80286[] = {
    { { 0x60 }, "pusha", 1, I286 },
    { { 0x61 }, "popa", 1, I286 },
    { { 0x62, 0x06, 0x00, 0x02 }, "bound  ax, word ptr [0200h]", 4, I286 },
    { { 0x63, 0xD8 }, "arpl   ax, bx", 2, I286 },
    { { 0x64, 0x02 }, "(bad)", 1, I286 },
    { { 0x67 }, "(bad)", 1, I286 },
    { { 0x68, 0xEF, 0xBE }, "push   beefh", 3, I286 },
    { { 0x6A, 0xFE }, "push   fffeh", 2, I286 },
    { { 0x69, 0xC1, 0x03, 0x00 }, "imul   ax, cx, 0003h", 4, I286 },
    { { 0x6B, 0x56, 0x04, 0xFB }, "imul   dx, word ptr [bp+4], fffbh", 4, I286 },
    { { 0x6C }, "insb", 1, I286 },
    { { 0x6D }, "insw", 1, I286 },
    { { 0x6E }, "outsb", 1, I286 },
    { { 0x6F }, "outsw", 1, I286 },
    { { 0xC0, 0xE0, 0x21 }, "sal    al, 21h", 3, I286 },
    { { 0xC1, 0x7F, 0x02, 0x04 }, "sar    word ptr [bx+2], 04h", 4, I286 },
    { { 0xC8, 0x08, 0x00, 0x01 }, "enter  0008h, 01h", 4, I286 },
    { { 0xC9 }, "leave", 1, I286 },
    { { 0xC2, 0x04, 0x00 }, "ret    0004h", 3, I286 },
    { { 0xF1 }, "lock", 1, I286 },
    { { 0x0F, 0x01, 0xE0 }, "smsw   ax", 3, I286 },
    { { 0x0F, 0x01, 0x36, 0x00, 0x02 }, "lmsw   word ptr [0200h]", 5, I286 },
    { { 0x0F, 0x01, 0x47, 0x10 }, "sgdt   word ptr [bx+16]", 4, I286 },
    { { 0x0F, 0x01, 0x1E, 0x34, 0x12 }, "lidt   word ptr [1234h]", 5, I286 },
    { { 0x0F, 0x01, 0xE8 }, "(bad)", 3, I286 },
    { { 0x0F, 0x00, 0xC8 }, "str    ax", 3, I286 },
    { { 0x0F, 0x00, 0x26, 0x00, 0x01 }, "verr   word ptr [0100h]", 5, I286 },
    { { 0x0F, 0x02, 0xC3 }, "lar    ax, bx", 3, I286 },
    { { 0x0F, 0x03, 0x4E, 0xFE }, "lsl    cx, word ptr [bp-2]", 4, I286 },
    { { 0x0F, 0x05 }, "loadall", 2, I286 },
    { { 0x0F, 0x06 }, "clts", 2, I286 },
    { { 0x0F, 0x20, 0xC0 }, "(bad)", 2, I286 },
    { { 0x8B, 0x46, 0xFE }, "mov    ax, word ptr [bp-2]", 3, I286 },
    { { 0x0F }, "pop    cs", 1 },
    { { 0x60, 0x02 }, "jo     2", 2 },
    { { 0xC1 }, "ret", 1 },
};

INSTANTIATE_TEST_SUITE_P( Texts80286, Disassembly, testing::ValuesIn( disassembly_cases_80286 ) );

// The tracer writing to a private file, read back after Shutdown.
class TraceLog : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMachine();
        path = ( std::filesystem::temp_directory_path() / ( "cpu-trace-" + std::to_string( getpid() ) + ".log" ) ).string();
        ASSERT_TRUE( tracer.Enable( path.c_str() ) );
        tracer.SetQuiet( true );
    }
    void TearDown() override
    {
        tracer.Shutdown();
        std::filesystem::remove( path );
    }
    std::string Contents()
    {
        tracer.Shutdown();
        std::ifstream in( path );
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

TEST_F( TraceLog, TraceStateWritesRegistersFlagsAndDisassembly )
{
    LoadCode( { 0x8B, 0x46, 0xFE } );
    cpu.ax = 0x1234;
    cpu.fInterrupt = true;
    cpu.trace_state();
    EXPECT_EQ( "ip  100, opc 8b 46 fe 00 00, ax 1234, bx 0000, cx 0000, dx 0000, di 0000, si 0000, ds 0000, "
               "es 0000, cs 1000, ss 2000, bp 0000, sp fffe, odItszapc, mov    ax, word ptr [bp-2] ; 3\n",
               Contents() );
}

TEST_F( TraceLog, AllFlagsClearRenderLowercaseAndSetOnesUppercase )
{
    LoadCode( { 0x90 } );
    cpu.trace_state();
    cpu.set_flags( 0x0FD5 );
    cpu.trace_state();
    std::string log = Contents();
    EXPECT_NE( std::string::npos,
               log.find( ", odit"
                         "szapc, nop ; 1\n" ) );
    EXPECT_NE( std::string::npos, log.find( ", ODITSZAPC, nop ; 1\n" ) );
}

TEST_F( TraceLog, InstructionTracingWritesOneLinePerInstruction )
{
    LoadCode( { 0x40, 0xE2, 0xFD, 0xF4 } ); // inc ax; loop back to it; hlt
    cpu.cx = 2;
    cpu.trace_instructions( true );
    cpu.emulate( 1000 );
    cpu.trace_instructions( false );
    std::string log = Contents();
    // The loop back to the instruction before it clears the sequence check: no "pcode" line.
    EXPECT_EQ( std::string::npos, log.find( "pcode" ) );
    size_t lines = 0;
    for ( char c : log )
        lines += '\n' == c;
    EXPECT_EQ( 5u, lines ); // inc, loop, inc, loop, hlt
    EXPECT_NE( std::string::npos, log.find( "loop   -3 ; 2\n" ) );
}

TEST_F( TraceLog, OutOfSequenceInstructionIsReported )
{
    std::vector<uint8_t> bytes = { 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40 };
    CDisassemble8086 d;
    d.Disassemble( bytes.data() );
    d.Disassemble( bytes.data() + 1 ); // in sequence
    d.Disassemble( bytes.data() + 4 ); // skips three bytes
    EXPECT_EQ( 0u, Contents().find( "pcode " ) );
}
} // namespace
