#pragma once
// A small x86-64 assembler for the block translator: the few instruction forms it emits, written
// straight into the code cache. Operands are host registers or memory at base + index + disp32;
// 16-bit forms take the operand-size prefix, byte forms of SPL-DIL a REX prefix.

#include <cstddef>
#include <cstdint>

namespace x64
{
enum Reg : uint8_t
{
    rax,
    rcx,
    rdx,
    rbx,
    rsp,
    rbp,
    rsi,
    rdi,
    r8,
    r9,
    r10,
    r11,
    r12,
    r13,
    r14,
    r15,
    NoReg = 0xFF
};

enum class Width : uint8_t
{
    B8,
    W16,
    D32,
    Q64
};

// Condition codes in the encoding the 8086's own Jcc opcodes use.
enum Cond : uint8_t
{
    O,
    NO,
    B,
    AE,
    E,
    NE,
    BE,
    A,
    S,
    NS,
    P,
    NP,
    L,
    GE,
    LE,
    G
};

// The ALU group in opcode order, as on the 8086.
enum class Alu : uint8_t
{
    Add,
    Or,
    Adc,
    Sbb,
    And,
    Sub,
    Xor,
    Cmp
};

// F6/F7 group members and the shift group members by their /r field.
enum class Unary : uint8_t
{
    Not = 2,
    Neg = 3,
    Mul = 4,
    Imul = 5,
    Div = 6,
    Idiv = 7
};
enum class Shift : uint8_t
{
    Rol,
    Ror,
    Rcl,
    Rcr,
    Shl,
    Shr,
    Sal,
    Sar
};

struct Operand
{
    Reg reg = NoReg;  // a register operand, else memory
    Reg base = NoReg; // none: RIP-relative to `target`
    Reg index = NoReg;
    int32_t disp = 0;
    uintptr_t target = 0;
    bool is_register() const { return NoReg != reg; }
};

inline Operand R( Reg r ) { return Operand { r, NoReg, NoReg, 0, 0 }; }
inline Operand M( Reg base, int32_t disp = 0 ) { return Operand { NoReg, base, NoReg, disp, 0 }; }
inline Operand M( Reg base, Reg index, int32_t disp = 0 ) { return Operand { NoReg, base, index, disp, 0 }; }
// Memory at a run address near the code; only in forms without an immediate after it.
inline Operand Rip( uintptr_t target ) { return Operand { NoReg, NoReg, NoReg, 0, target }; }

class Assembler
{
public:
    // Writes at `out` (capacity bytes), which will run at `run_address`.
    Assembler( uint8_t * out, size_t capacity, uintptr_t run_address )
        : out_( out ), capacity_( capacity ), run_address_( run_address )
    {}

    size_t position() const { return pos_; }
    uintptr_t run_address( size_t position ) const { return run_address_ + position; }
    // Whether everything fitted; once false, the output is to be thrown away.
    bool fits() const { return !overflow_; }

    void byte( uint8_t b );
    void word( uint16_t w );
    void dword( uint32_t d );
    void qword( uint64_t q );
    void align( size_t to );

    void mov( Width w, Reg dst, Operand src );          // dst = src
    void mov( Width w, Operand dst, Reg src );          // dst = src, dst in memory
    void mov_imm( Width w, Operand dst, uint32_t imm ); // sign-extended for Q64
    void mov_imm64( Reg dst, uint64_t imm );
    void movzx( Reg dst, Width src_width, Operand src ); // into the 32-bit register
    void movsx( Reg dst, Width src_width, Operand src );
    void lea( Width w, Reg dst, Operand src );
    void alu( Alu op, Width w, Operand dst, Reg src );
    void alu( Alu op, Width w, Reg dst, Operand src );
    void alu_imm( Alu op, Width w, Operand dst, int32_t imm );
    void test( Width w, Operand a, Reg b );
    void test_imm( Width w, Operand a, uint32_t imm );
    void unary( Unary op, Width w, Operand a );
    void inc( Width w, Operand a );
    void dec( Width w, Operand a );
    void shift_once( Shift op, Width w, Operand a );
    void shift_cl( Shift op, Width w, Operand a ); // by CL, which the host takes modulo 32 (or 64)
    void shift_imm( Shift op, Width w, Operand a, uint8_t count );
    void bt_imm( Width w, Operand a, uint8_t bit );
    void setcc( Cond c, Operand byte_dst );
    void imul( Width w, Reg dst, Operand src ); // two-operand form
    void xchg( Width w, Operand a, Reg b );
    void lahf();
    void sahf();
    void cdq();
    void push( Reg r );
    void pop( Reg r );
    void ret();
    void jmp( Reg target );
    void jmp( Operand target ); // to the address held there
    void call( Reg target );

    // Jumps with a 32-bit displacement; the return value is where it sits, for bind/patch.
    size_t jcc( Cond c );
    size_t jmp();
    // Points the displacement at `position` to `target` (positions in this output).
    void bind( size_t displacement_at, size_t target );
    // The same to an address outside this output.
    void bind_to_address( size_t displacement_at, uintptr_t target );

private:
    void bytes( const void * value, size_t count );
    void prefixes( Width w, unsigned reg, const Operand & rm, bool reg_byte, bool rm_byte );
    void modrm( unsigned reg, const Operand & rm );
    void immediate( Width w, uint32_t imm );
    void op_modrm( Width w, uint8_t byte_opcode, uint8_t opcode, unsigned reg, const Operand & rm, bool reg_is_register );
    void two_byte_modrm( Width w, uint8_t second, unsigned reg, const Operand & rm, bool byte_source );

    uint8_t * out_;
    size_t capacity_;
    uintptr_t run_address_;
    size_t pos_ = 0;
    bool overflow_ = false;
};

// The rel32 from the end of a displacement at `displacement_address` to `target`; false when it
// does not fit 32 bits.
bool Rel32( uintptr_t displacement_address, uintptr_t target, int32_t & rel );
} // namespace x64
