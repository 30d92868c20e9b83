#pragma once
// The emulated 8086: its registers, flags and run state, and the 1 MB (+ 0xFFF0) byte array it
// addresses. Both are process-wide singletons (`cpu`, `memory`) that the host services read and
// write directly while they serve an interrupt.

#include "cpu/cpu_model.hxx"
#include "cpu/cycles.hxx"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert( std::endian::native == std::endian::little, "the byte-register pointers assume a little-endian host" );

// 1 MB plus the 0xFFF0 bytes a host-side segment * 16 + offset can reach beyond it (up to
// FFFF:FFFF, which a 286 with A20 on reaches too), and 16 bytes more for the rest of a word or of
// an instruction's bytes read there. The CPU itself wraps at 1 MB; the byte after linear FFFFF is
// still inside the array, which is where the high byte of a word at FFFFF lives.
constexpr uint32_t AddressableEnd = 0x10FFF0; // one past FFFF:FFFF
constexpr uint32_t MemorySize = AddressableEnd + 16;
constexpr uint32_t LinearAddressMask = 0xFFFFF;
extern uint8_t memory[ MemorySize ];

// Which mask a linear address takes. The 8086 always wraps at 1 MB, so its loop uses the
// constant; the 80286's follows A20 (see set_a20). Host code and the rare paths of either
// loop read the current mask, which on an 8086 is the 1 MB wrap too.
enum class Wrap : uint8_t
{
    Fixed1MB,
    Current
};
template <CpuModel M> inline constexpr Wrap WrapOf = CpuModel::I8086 == M ? Wrap::Fixed1MB : Wrap::Current;

// Run-state bits in g_State.
constexpr uint32_t stateTraceInstructions = 1; // one trace line before each instruction
constexpr uint32_t stateEndEmulation = 2;      // leave emulate before the next instruction
constexpr uint32_t stateExitEmulateEarly = 4;  // leave emulate at the next boundary not after a prefix
constexpr uint32_t stateTrapSet = 8;           // single-stepping is armed

// Written by the keyboard peek thread too, so every update is an atomic read-modify-write.
extern std::atomic<uint32_t> g_State;

// How often each first opcode byte (prefixes included) was executed; translated code counts
// apart, until i8086::settle_opcode_counts adds its counts here.
extern uint64_t opcode_usage[ 256 ];

// FLAGS bit positions.
constexpr uint16_t FlagCarry = 0x0001;
constexpr uint16_t FlagParity = 0x0004;
constexpr uint16_t FlagAuxCarry = 0x0010;
constexpr uint16_t FlagZero = 0x0040;
constexpr uint16_t FlagSign = 0x0080;
constexpr uint16_t FlagTrap = 0x0100;
constexpr uint16_t FlagInterrupt = 0x0200;
constexpr uint16_t FlagDirection = 0x0400;
constexpr uint16_t FlagOverflow = 0x0800;
// Bit 1 and bits 12-15 read as 1 on an 8086; a real-mode 286 keeps bits 12-15 at 0.
constexpr uint16_t FlagsAlwaysSet = 0xF002;
constexpr uint16_t FlagsAlwaysSet80286 = 0x0002;
// With A20 on, a 286 reaches FFFF:FFFF = 10FFEFh without the 1 MB wrap.
constexpr uint32_t LinearAddressMaskA20 = 0x1FFFFF;

// The host trap: INT 69h executed below linear 0x1000 calls i8086_invoke_syscall.
constexpr uint8_t i8086_interrupt_syscall = 0x69;

// Calls the CPU makes into its host. The PC around the CPU defines them.
void i8086_invoke_syscall( uint8_t interrupt );
uint8_t i8086_invoke_in_byte( uint16_t port );
uint16_t i8086_invoke_in_word( uint16_t port );
void i8086_invoke_out_byte( uint16_t port, uint8_t value );
void i8086_invoke_out_word( uint16_t port, uint16_t value );
void i8086_invoke_halt();
[[noreturn]] void i8086_hard_exit( const char * message );

// Unaligned little-endian word access to emulated memory or a register.
inline uint16_t load16( const uint8_t * p )
{
    uint16_t v;
    std::memcpy( &v, p, sizeof v );
    return v;
}

inline void store16( uint8_t * p, uint16_t v ) { std::memcpy( p, &v, sizeof v ); }

class i8086
{
public:
    // General, index, base and stack pointer, instruction pointer.
    uint16_t ax, bx, cx, dx, si, di, bp, sp, ip;
    // Consecutive in encoding order (ES = 0, CS = 1, SS = 2, DS = 3) so the 2-bit number indexes them.
    uint16_t es, cs, ss, ds;
    // The FLAGS word as last built; the booleans below are authoritative.
    uint16_t flags;
    uint8_t prefix_segment_override; // 0xFF = none, else 0..3
    uint8_t prefix_repeat_opcode;    // 0xFF = none, else 0xF2 or 0xF3
    bool fCarry, fParityEven, fAuxCarry, fZero, fSign, fTrap, fInterrupt, fDirection, fOverflow;
    bool fIgnoreTrap;     // do not single-step-trap before the next instruction
    bool fSyscallEnabled; // the host trap instruction is honoured

    uint8_t * reg8_pointers[ 8 ];   // AL, CL, DL, BL, AH, CH, DH, BH
    uint16_t * reg16_pointers[ 8 ]; // AX, CX, DX, BX, SP, BP, SI, DI

    uint64_t cycles; // clock cycles consumed in the current emulate call

    // The processor modelled; set_model changes it. The 8086 is the default.
    CpuModel model;
    // Bits materializeFlags sets whatever the flags: FlagsAlwaysSet, or FlagsAlwaysSet80286.
    uint16_t flags_always_set;
    // Where the instruction being executed starts, its prefixes included: a 286 fault returns
    // there. Only the 286 loop keeps it.
    uint16_t fault_ip;
    // The 286's machine status word (SMSW, LMSW, CLTS) and descriptor table registers, which
    // real mode loads and stores but does not use: limit, then 24-bit base.
    uint16_t msw;
    uint16_t gdtr_limit, idtr_limit;
    uint32_t gdtr_base, idtr_base;

    // The linear address mask: 1 MB wrap, except on a 286 with A20 on. Only set_model and
    // set_a20 change it. A field of `cpu`, so that translated code reads it beside the registers.
    uint32_t linear_mask = LinearAddressMask;

    // Copy of the instruction bytes when they run across the end of CS or of the 1 MB; _pcode
    // then points here instead of into memory.
    uint8_t code_window[ 8 ];

    i8086();
    // The pointer tables point into this object, so it cannot be copied.
    i8086( const i8086 & ) = delete;
    i8086 & operator=( const i8086 & ) = delete;

    // Chooses the processor; its reset state (A20 off, MSW 0) goes with it. The 8086's state
    // is what it was before any model was chosen.
    void set_model( CpuModel m );
    // The A20 gate of a 286 (port 92h, 8042 command D1h); an 8086 has no such line.
    void set_a20( bool on );
    bool a20() const { return LinearAddressMaskA20 == linear_mask; }

    // Byte halves.
    uint8_t al() const { return static_cast<uint8_t>( ax ); }
    uint8_t ah() const { return static_cast<uint8_t>( ax >> 8 ); }
    uint8_t bl() const { return static_cast<uint8_t>( bx ); }
    uint8_t bh() const { return static_cast<uint8_t>( bx >> 8 ); }
    uint8_t cl() const { return static_cast<uint8_t>( cx ); }
    uint8_t ch() const { return static_cast<uint8_t>( cx >> 8 ); }
    uint8_t dl() const { return static_cast<uint8_t>( dx ); }
    uint8_t dh() const { return static_cast<uint8_t>( dx >> 8 ); }
    void set_al( uint8_t v ) { ax = static_cast<uint16_t>( ( ax & 0xFF00 ) | v ); }
    void set_ah( uint8_t v ) { ax = static_cast<uint16_t>( ( ax & 0x00FF ) | ( v << 8 ) ); }
    void set_bl( uint8_t v ) { bx = static_cast<uint16_t>( ( bx & 0xFF00 ) | v ); }
    void set_bh( uint8_t v ) { bx = static_cast<uint16_t>( ( bx & 0x00FF ) | ( v << 8 ) ); }
    void set_cl( uint8_t v ) { cx = static_cast<uint16_t>( ( cx & 0xFF00 ) | v ); }
    void set_ch( uint8_t v ) { cx = static_cast<uint16_t>( ( cx & 0x00FF ) | ( v << 8 ) ); }
    void set_dl( uint8_t v ) { dx = static_cast<uint16_t>( ( dx & 0xFF00 ) | v ); }
    void set_dh( uint8_t v ) { dx = static_cast<uint16_t>( ( dx & 0x00FF ) | ( v << 8 ) ); }

    // Words.
    uint16_t get_ax() const { return ax; }
    uint16_t get_bx() const { return bx; }
    uint16_t get_cx() const { return cx; }
    uint16_t get_dx() const { return dx; }
    uint16_t get_si() const { return si; }
    uint16_t get_di() const { return di; }
    uint16_t get_bp() const { return bp; }
    uint16_t get_sp() const { return sp; }
    uint16_t get_ip() const { return ip; }
    uint16_t get_es() const { return es; }
    uint16_t get_cs() const { return cs; }
    uint16_t get_ss() const { return ss; }
    uint16_t get_ds() const { return ds; }
    uint16_t get_flags()
    {
        materializeFlags();
        return flags;
    }
    void set_ax( uint16_t v ) { ax = v; }
    void set_bx( uint16_t v ) { bx = v; }
    void set_cx( uint16_t v ) { cx = v; }
    void set_dx( uint16_t v ) { dx = v; }
    void set_si( uint16_t v ) { si = v; }
    void set_di( uint16_t v ) { di = v; }
    void set_bp( uint16_t v ) { bp = v; }
    void set_sp( uint16_t v ) { sp = v; }
    void set_ip( uint16_t v ) { ip = v; }
    void set_es( uint16_t v ) { es = v; }
    void set_cs( uint16_t v ) { cs = v; }
    void set_ss( uint16_t v ) { ss = v; }
    void set_ds( uint16_t v ) { ds = v; }
    void set_flags( uint16_t v )
    {
        flags = v;
        unmaterializeFlags();
    }

    // Single flags.
    void set_carry( bool b ) { fCarry = b; }
    void set_zero( bool b ) { fZero = b; }
    void set_trap( bool b ) { fTrap = b; }
    void set_interrupt( bool b ) { fInterrupt = b; }
    bool get_carry() const { return fCarry; }
    bool get_zero() const { return fZero; }
    bool get_trap() const { return fTrap; }
    bool get_interrupt() const { return fInterrupt; }
    bool get_overflow() const { return fOverflow; }

    // Builds `flags` from the booleans (bit 1 and flags_always_set set, bits 3 and 5 clear).
    void materializeFlags();
    // Splits `flags` into the booleans.
    void unmaterializeFlags();

    // Host side: segment * 16 + offset without wrap; always inside `memory`.
    static uint32_t flat_linear( uint16_t segment, uint16_t offset )
    {
        return ( static_cast<uint32_t>( segment ) << 4 ) + offset;
    }
    static uint8_t * flat_address( uint16_t segment, uint16_t offset ) { return memory + flat_linear( segment, offset ); }

    // CPU side: the linear address wraps at 1 MB like an 8086's (or a 286's with A20 off).
    template <Wrap W = Wrap::Current> static uint32_t address_mask();
    template <Wrap W = Wrap::Current> static uint32_t wrapped_linear( uint16_t segment, uint16_t offset )
    {
        return flat_linear( segment, offset ) & address_mask<W>();
    }
    template <Wrap W = Wrap::Current> static uint8_t * flat_address8( uint16_t segment, uint16_t offset )
    {
        return memory + wrapped_linear<W>( segment, offset );
    }
    // A word operand is the byte at the wrapped address and the one after it (linear FFFFF
    // uses 0x100000). Words in memory may be unaligned: use load16/store16 or mword/setmword.
    static uint8_t * flat_address16( uint16_t segment, uint16_t offset ) { return memory + wrapped_linear( segment, offset ); }
    template <Wrap W = Wrap::Current> static uint8_t mbyte( uint16_t segment, uint16_t offset )
    {
        return *flat_address8<W>( segment, offset );
    }
    static uint16_t mword( uint16_t segment, uint16_t offset ) { return load16( flat_address16( segment, offset ) ); }
    template <Wrap W = Wrap::Current> static void setmbyte( uint16_t segment, uint16_t offset, uint8_t v )
    {
        *flat_address8<W>( segment, offset ) = v;
    }
    static void setmword( uint16_t segment, uint16_t offset, uint16_t v ) { store16( flat_address16( segment, offset ), v ); }

    // Stack through SS:SP; each byte's address is formed on its own, so SP = 1 stores the high
    // byte at SS:0000 and the low byte at SS:FFFF. Where the two bytes are neighbours in memory
    // (everywhere but offset FFFFh and linear FFFFFh) they move as one word. Both exceptions
    // are odd (a segment's base is even), so an even SP, the usual one, needs one test only.
    static bool stack_word_adjacent( uint16_t offset, uint32_t linear )
    {
        return 0 == ( offset & 1 ) || ( 0xFFFF != offset && LinearAddressMask != linear );
    }
    template <Wrap W = Wrap::Current> void push( uint16_t value )
    {
        uint16_t low_sp = static_cast<uint16_t>( sp - 2 );
        uint32_t low = wrapped_linear<W>( ss, low_sp );
        if ( stack_word_adjacent( low_sp, low ) ) [[likely]]
        {
            sp = low_sp;
            store16( memory + low, value );
            return;
        }
        sp = static_cast<uint16_t>( sp - 1 );
        setmbyte<W>( ss, sp, static_cast<uint8_t>( value >> 8 ) );
        sp = static_cast<uint16_t>( sp - 1 );
        setmbyte<W>( ss, sp, static_cast<uint8_t>( value ) );
    }
    template <Wrap W = Wrap::Current> uint16_t pop()
    {
        uint16_t value;
        uint32_t low = wrapped_linear<W>( ss, sp );
        if ( stack_word_adjacent( sp, low ) ) [[likely]]
            value = load16( memory + low );
        else
            value = static_cast<uint16_t>( mbyte<W>( ss, sp ) | ( mbyte<W>( ss, static_cast<uint16_t>( sp + 1 ) ) << 8 ) );
        sp = static_cast<uint16_t>( sp + 2 );
        return value;
    }

    // Interrupt entry: pushes FLAGS, CS and IP + instruction_length, clears TF and IF and jumps
    // through vector 0000:(vector * 4), on a 286 through the vector in the table IDTR names. A
    // vector of 0000:0000 ends the run.
    void op_interrupt( uint8_t vector, uint8_t instruction_length );

    // Raised by the host between batches: refused (false) while IF is clear or TF is set.
    bool external_interrupt( uint8_t vector );

    // IRET: pops IP, CS and FLAGS, arming single-stepping when TF comes back set. A host service
    // that stands in for a handler which is only an IRET returns with it.
    void iret();

    // Runs until `maxcycles` are spent or the run state stops it; returns the cycles spent.
    uint64_t emulate( uint64_t maxcycles );
    // The same on the reference loop, one instruction at a time; the instruction trace and
    // the lockstep test of the execution path against it use it.
    uint64_t emulate_reference( uint64_t maxcycles );
    // One instruction with its prefixes from cs:ip on the reference loop, with to_go as the
    // cycles spent - budget; false when emulate is to return. Translated code hands over so.
    bool reference_step( uint64_t & to_go );
    // A repeated string instruction (opcode A4h-AFh) with these prefixes (NoPrefix: none), run as
    // the reference loop runs it; returns the cycles of its elements. Translated code calls it.
    static uint64_t repeated_string( uint8_t opcode, uint8_t repeat_prefix, uint8_t segment_override );
    // Group D0h-D3h member `operation` on the byte or word at `operand` (a register of `cpu` or
    // emulated memory) by `count`, with the flags as the reference loop sets them; returns the
    // extra cycles of a count in CL. Translated code calls them for SETMO (translated_calls.cxx).
    static uint32_t shift_rotate_byte_at( uint8_t * operand, uint32_t operation, uint32_t count );
    static uint32_t shift_rotate_word_at( uint8_t * operand, uint32_t operation, uint32_t count );
    // DAA, DAS, AAA, AAS, AAM (base not 0) or AAD by its opcode, as the reference loop does it on
    // an 8086 or on an 80286.
    static void decimal_adjust( uint32_t opcode, uint32_t base );
    static void decimal_adjust_80286( uint32_t opcode, uint32_t base );
    // The host trap of the INT 69h at CS:trap_ip as the reference loop runs it, for translated
    // code: true when the service left CS:IP and the run state alone (IP is then past the trap).
    static bool translated_host_trap( uint16_t trap_ip );
    // The most instructions a translated block holds; 0 runs everything on the reference loop.
    // The conformance vectors run one instruction at a time, which blocks of one let them test.
    // Returns the limit before.
    unsigned set_block_limit( unsigned instructions );

    void trace_instructions( bool on );
    void end_emulation();
    // The one call allowed from another thread.
    void exit_emulate_early();

    // One log line with IP, instruction bytes, registers, flags and the disassembly.
    void trace_state();
    void reset_disassembler();
    // Adds what translated code has counted since the last call to opcode_usage.
    void settle_opcode_counts();
    // How many of the opcodes in opcode_usage translated code ran (after settling its counts);
    // the rest the reference loop ran.
    uint64_t translated_opcodes();
    // Writes the opcode statistics; returns the number of distinct first opcodes executed.
    size_t trace_opcode_usage();

    // Parity of the low 8 bits of a result: true when they hold an even number of ones.
    static bool is_parity_even8( uint8_t v ) { return !__builtin_parity( v ); }

private:
    // Transfer: the instruction set CS:IP itself and CS may have changed (far jumps, calls and
    // returns, interrupts, writes to CS); only then does the loop look up the code segment.
    enum class Step : uint8_t
    {
        Next,
        Transfer,
        Prefix,
        Halt
    };

    // The decoding state of the instruction being executed and the cycles of the emulate call.
    // The loop keeps it in a local, handed by reference to the instructions, which all inline
    // into the loop: a store through an operand pointer may reach any field of `cpu`, so state
    // kept there would be stored and reloaded around every such store, while a local whose
    // address never leaves the loop stays in host registers. Out-of-line code never sees it;
    // emulate hands `cycles` over to the field of the same name when it returns. It is a type
    // of each model's loop, so that the instructions know the model (and its address mask) at
    // compile time.
    template <CpuModel M> struct LoopState
    {
        // Where the instruction starts; a transfer of control sets it to the target. The loop
        // carries the IP here and writes the field `ip` only where out-of-line code may read
        // it (interrupt entry, host calls, the fatal stops, handle_state) and when emulate
        // returns: a store through an operand pointer may reach any field of `cpu`, so `ip`
        // itself would be stored and reloaded around every instruction.
        uint16_t ip;
        uint8_t _bc;                // length so far (starts at 1)
        const uint8_t * _pcode;     // the first byte, inside memory or code_window
        uint16_t _effective_offset; // offset of the last memory operand
        uint64_t cycles;            // clock cycles of this emulate call so far
        bool far_transfer;          // CS may have changed (see control_moved_far)

        // The first two bytes, read where they are needed: GCC keeps stores to fields of a
        // local in so large a function even when nothing reads them, so a copy would cost a
        // store on every instruction. The instructions read them here before they write
        // memory, so one that overwrites its own bytes still sees them as fetched.
        [[gnu::always_inline]] uint8_t _b0() const { return _pcode[ 0 ]; }
        [[gnu::always_inline]] uint8_t _b1() const { return _pcode[ 1 ]; }
        [[gnu::always_inline]] bool isword() const { return _b0() & 1; }
        [[gnu::always_inline]] bool toreg() const { return _b0() & 2; }
        // _b1 split as a ModR/M byte. Only derived, never stored, for the same reason.
        [[gnu::always_inline]] uint8_t mod() const { return _b1() >> 6; }
        [[gnu::always_inline]] uint8_t reg() const { return ( _b1() >> 3 ) & 7; }
        [[gnu::always_inline]] uint8_t rm() const { return _b1() & 7; }
        [[gnu::always_inline]] bool rm_is_memory() const { return _b1() < 0xC0; }
        // _mod 0 with _rm 6: disp16 alone.
        [[gnu::always_inline]] bool is_direct_address() const { return 0x06 == ( _b1() & 0xC7 ); }
        [[gnu::always_inline]] uint8_t fetch_imm8() { return _pcode[ _bc++ ]; }
        [[gnu::always_inline]] uint16_t fetch_imm16()
        {
            uint16_t v = load16( _pcode + _bc );
            _bc += 2;
            return v;
        }
        // ip already names the next instruction: the loop adds no length to it.
        [[gnu::always_inline]] void control_moved() { _bc = 0; }
        // The same, where CS may have changed too: the loop then looks up the code segment again.
        // Near jumps, the most frequent transfers, spare it.
        [[gnu::always_inline]] void control_moved_far()
        {
            _bc = 0;
            far_transfer = true;
        }
    };
    using LoopState286 = LoopState<CpuModel::I80286>;
    enum class AluOp : uint8_t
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
    enum class StringOp : uint8_t
    {
        Movs,
        Cmps,
        Stos,
        Lods,
        Scas
    };
    // Bit 1 of a two-operand opcode: whether the register named by _reg is the destination.
    // Where it is a template argument, each opcode has its own case with it as a constant.
    enum class Direction : uint8_t
    {
        ToRm,
        ToReg
    };

    // The reference loop (emulate.cxx, execute.hxx).
    bool handle_state();
    struct CodeSegment
    {
        uint8_t * base; // memory + segment * 16
        // The last address an instruction is read from straight (base + the last such IP): the
        // loops test the pointer they fetch through rather than the IP, which they would have to
        // widen first.
        uintptr_t last_address;
        uint16_t segment;
    };
    static CodeSegment code_segment( uint16_t segment );
    void follow_code_segment( CodeSegment & code );
    template <CpuModel M> void code_segment_written( LoopState<M> & state );
    const uint8_t * instruction_bytes( const CodeSegment & code, uint16_t at_ip );
    template <CpuModel M>
    size_t decode_instruction( CodeSegment & code, LoopState<M> & state, uint16_t at_ip ); // returns the opcode byte
    const uint8_t * fetch_across_boundary();
    // The loop is built once per model: the 8086's has no test of the model in it.
    template <CpuModel M> Step execute_instruction( size_t opcode, LoopState<M> & state );
    template <CpuModel M> bool run_unit( CodeSegment & code, uint16_t & next_ip, uint64_t & to_go );
    template <CpuModel M> uint64_t run_batch( uint64_t maxcycles );     // returns the cycles spent
    template <CpuModel M> uint64_t emulate_model( uint64_t maxcycles ); // emulate_reference for M
    template <CpuModel M> bool reference_step_of( uint64_t & to_go );   // reference_step for M
    // Takes the instruction's bytes and IP alone: the loop's LoopState must never be copied or
    // have its address taken, or it leaves the host registers.
    [[noreturn]] void unhandled_instruction( const uint8_t * pcode, uint16_t instruction_ip );
    [[noreturn]] void execution_reached_zero();
    uint32_t interrupt_entry_80286( uint8_t vector ) const;

    // Decoding and operand access (operands.hxx).
    uint16_t & seg_reg( uint8_t n );
    uint16_t & word_reg( uint8_t n );
    template <CpuModel M> uint16_t rm_offset( LoopState<M> & state, uint16_t & default_segment_value );
    template <CpuModel M> uint8_t * rm_memory_pointer( LoopState<M> & state );
    template <typename T> uint8_t * get_preg( size_t reg );
    template <typename T, CpuModel M> uint8_t * get_rm_ptr( LoopState<M> & state );
    template <CpuModel M> static uint16_t read_word( const LoopState<M> & state, const uint8_t * p );
    template <CpuModel M> static void write_word( const LoopState<M> & state, uint8_t * p, uint16_t v );
    template <typename T, CpuModel M> static T read_rm_alu( const LoopState<M> & state, const uint8_t * p );
    template <typename T, CpuModel M> static void write_rm_alu( const LoopState<M> & state, uint8_t * p, T v );
    static uint16_t add_two_wrap( const uint8_t * p, uint16_t effective_offset );
    uint8_t * string_source_pointer( uint16_t offset );
    template <CpuModel M> void jump_to( LoopState<M> & state, uint16_t target );
    template <CpuModel M> void jump_far( LoopState<M> & state, uint16_t segment, uint16_t offset );

    // Flags and arithmetic (alu.hxx, alu.cxx).
    template <typename T> void set_PSZ( T v );
    void set_PSZ8( uint8_t v ) { set_PSZ<uint8_t>( v ); }
    void reset_carry_overflow()
    {
        fCarry = false;
        fOverflow = false;
    }
    uint8_t lahf_value() const;
    template <typename T> T op_add( T d, T s, bool carry_in );
    template <typename T> T op_sub( T d, T s, bool borrow_in );
    template <typename T> T op_logic_result( T r );
    template <typename T> T alu( AluOp op, T d, T s );
    template <typename T> T op_inc( T v );
    template <typename T> T op_dec( T v );
    template <typename T> T op_neg( T v );
    template <typename T> T shift_rotate( uint8_t operation, T v, uint8_t count );
    template <typename T> T shift_rotate_80286( uint8_t operation, T v, uint8_t count );
    template <typename T> void op_mul( T v );
    template <typename T> void op_imul( T v );
    template <typename T> bool op_div( T v );
    template <typename T> bool op_idiv( T v );
    template <typename T> void store_signed_division( int32_t quotient, int32_t remainder );
    void op_daa();
    void op_das();
    void op_aaa();
    void op_aas();
    bool op_aam( uint8_t base ); // false: divide error
    void op_aad( uint8_t base );
    // The 80286's own (alu_80286.cxx).
    void op_aaa_80286();
    void op_aas_80286();
    void op_daa_80286();
    void op_das_80286();

    // Instructions (instructions.hxx, emulate.cxx, string_ops.cxx, control.cxx).
    template <typename T, AluOp op, Direction dir, CpuModel M> void alu_modrm( LoopState<M> & state );
    template <typename T, AluOp op, Direction dir, bool in_memory, CpuModel M>
    void alu_operands( LoopState<M> & state, uint8_t * rm, uint8_t * reg );
    template <typename T, AluOp op, CpuModel M> void alu_acc_imm( LoopState<M> & state );
    template <typename T, typename Imm, CpuModel M> void alu_modrm_imm( LoopState<M> & state );
    template <typename T, CpuModel M> void test_modrm( LoopState<M> & state );
    template <typename T, CpuModel M> void test_acc_imm( LoopState<M> & state );
    template <typename T, CpuModel M> void xchg_modrm( LoopState<M> & state );
    template <typename T, Direction dir, CpuModel M> void mov_modrm( LoopState<M> & state );
    template <typename T, CpuModel M> void mov_acc_moffs( LoopState<M> & state );
    template <typename T, CpuModel M> void mov_reg_imm( LoopState<M> & state, uint8_t reg );
    template <typename T, CpuModel M> void mov_rm_imm( LoopState<M> & state );
    template <typename T, bool by_cl, CpuModel M> void shift_group( LoopState<M> & state );
    template <typename T, CpuModel M> void math_group( LoopState<M> & state );
    template <typename T, CpuModel M> void in_port( const LoopState<M> & state, uint16_t port );
    template <typename T, CpuModel M> void out_port( const LoopState<M> & state, uint16_t port );
    template <CpuModel M> void mov_sreg_modrm( LoopState<M> & state );
    template <CpuModel M> void lea( LoopState<M> & state );
    template <CpuModel M> void load_far_pointer( LoopState<M> & state, uint8_t segment_number );
    template <CpuModel M> void pop_rm( LoopState<M> & state );
    template <CpuModel M> void inc_dec_group8( LoopState<M> & state );
    template <CpuModel M> void word_group( LoopState<M> & state );
    template <CpuModel M> void jump_if( LoopState<M> & state, bool taken );
    void inc_reg16( uint8_t reg );
    void dec_reg16( uint8_t reg );
    template <uint8_t opcode, CpuModel M> void loop_instruction( LoopState<M> & state );
    template <CpuModel M> void software_interrupt( LoopState<M> & state, uint8_t vector, uint8_t instruction_length );
    template <CpuModel M> void int_imm( LoopState<M> & state );
    bool host_trap( uint8_t interrupt ); // false: the service moved CS:IP
    template <CpuModel M> void xlat( LoopState<M> & state );
    template <CpuModel M> void esc( LoopState<M> & state );
    template <CpuModel M> void divide_error( LoopState<M> & state );
    // The 80286's own instructions and those it executes otherwise than the 8086
    // (execute_80286.hxx); only the 286 loop reaches them.
    Step execute_80286( size_t opcode, LoopState286 & state );
    void fault_80286( LoopState286 & state, uint8_t vector );
    void group_0f( LoopState286 & state );
    void push_all();
    void pop_all();
    void bound( LoopState286 & state );
    template <typename Imm> void imul_imm( LoopState286 & state );
    void enter( LoopState286 & state );
    void store_table_register( uint8_t * p, uint16_t limit, uint32_t base );
    uint16_t operand_offset_80286( const LoopState286 & state );
    bool word_access_wraps( LoopState286 & state, size_t opcode );
    bool too_long_80286( LoopState286 & state, uint16_t prefixes );
    template <StringOp op> void word_string_80286( LoopState286 & state );
    template <typename T, uint8_t count_from> void shift_group_80286( LoopState286 & state );
    template <typename T> void math_group_80286( LoopState286 & state );
    template <typename T> bool op_idiv_80286( T v );
    template <typename T, bool input> void port_string( LoopState286 & state );
    // Returns the cycles of all its elements.
    template <typename T, StringOp op> uint64_t string_instruction();
    // One element, with the cycles of an element of the repeated instruction.
    template <typename T, StringOp op> uint64_t string_step();
    template <typename T, StringOp op> bool string_element();
    template <typename T, StringOp op> bool string_block();
    template <typename T, StringOp op> uint64_t string_element_cycles() const;
    static constexpr bool reads_source( StringOp op )
    {
        return StringOp::Movs == op || StringOp::Cmps == op || StringOp::Lods == op;
    }
};

extern i8086 cpu;

template <Wrap W> inline uint32_t i8086::address_mask() { return Wrap::Fixed1MB == W ? LinearAddressMask : cpu.linear_mask; }
