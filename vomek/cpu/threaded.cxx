// The execution path: threaded dispatch over the instructions of execute.hxx. Every opcode has
// a handler of its own that runs its instruction with the opcode as a constant, does the work
// between instructions itself and jumps through a table of handler addresses straight to the
// next instruction's handler: one indirect jump per instruction, at a place of its own, which
// the host predicts from the instruction before. Everything but the batch's end, the run
// state and code near the end of CS stays inside the handlers. Without GCC's label addresses,
// or with VOMEK_PORTABLE_DISPATCH, the reference loop's switch is the execution path.

#include "cpu/execute.hxx"
#include "cpu/execution_path.hxx"

#include <algorithm>

#if !defined( VOMEK_TRANSLATION ) && defined( __GNUC__ ) && !defined( VOMEK_PORTABLE_DISPATCH )

// What the handlers carry from one instruction to the next; a local of the loop, so that it
// stays in host registers (see LoopState). The budget works as in run_batch.
struct i8086::ThreadedBatch
{
    // Holds the base pointer and fetch limit for the current CS. It is a cached copy, so it has to
    // be refreshed after whatever changes CS and before the next fetch.
    CodeSegment code;
    // Sixteen bits wide, so it wraps at 64K as IP does. While the handlers run, this is the
    // current position and cpu.ip lags behind; run_threaded writes it back before handle_state and
    // at the end of the budget.
    uint16_t next_ip;       // IP of the next instruction
    const uint8_t * pcode;  // its bytes, once fetched
    // Kept as a difference so that the test after each instruction is a sign check on one number.
    // With a budget of 1000 and 40 cycles spent it holds -960, modulo 2^64. Adding budget gives
    // back the cycles spent, whichever value budget has at that moment.
    uint64_t to_go;         // cycles spent - budget
    uint64_t budget;        // 0 while a prefix waits for its instruction
    // The value budget returns to after a prefixed instruction; it does not change during a run.
    uint64_t full_budget;
    // The unsigned difference is read as signed: negative means cycles remain, and zero already
    // counts as spent. This works only while the budget is at most INT64_MAX.
    bool budget_left() const { return static_cast<int64_t>( to_go ) < 0; }
};

// Where a handler may go: the next handler, or a way out of the fast path.
struct i8086::ThreadedExits
{
    // Label addresses can only be jumped to inside the function that holds the labels, so
    // run_threaded passes them in here and the inlined helpers return one of them for its goto.
    const void * const * handlers; // by opcode
    const void * boundary;         // run state, careful fetch
    const void * batch_end;        // budget spent, or a prefixed instruction done
    const void * halted;
};

// Fetches the next instruction and names its handler, unless the run state is set or the
// instruction lies near the end of CS.
[[gnu::always_inline]] inline const void * i8086::next_handler( ThreadedBatch & batch, const ThreadedExits & exits )
{
    // Looked at before each fetch, so that a request raised during one instruction is seen before
    // the next one starts. The relaxed load orders no other memory; it only reads the flag.
    if ( 0 != g_State.load( std::memory_order_relaxed ) ) [[unlikely]]
        return exits.boundary;
    // The pointer is built from the cached base, so batch.code must already match CS here. That is
    // why a transfer refreshes it before this function is called.
    const uint8_t * pcode = batch.code.base + batch.next_ip;
    // An address equal to last_address still takes the fast way; only one beyond it goes to the
    // boundary label, where instruction_bytes fetches instead.
    if ( reinterpret_cast<uintptr_t>( pcode ) > batch.code.last_address ) [[unlikely]]
        return exits.boundary;
    // Stored only on the fast way. When boundary is returned, pcode still points at the previous
    // instruction, and the code at that label replaces it before dispatching.
    batch.pcode = pcode;
    // The first byte is the whole index, so its 256 values match the 256 entries of the table and
    // no range check is needed.
    return exits.handlers[ pcode[ 0 ] ];
}

// One instruction of a known opcode, with what follows it in run_batch; returns where to go.
// Some frequent opcodes with a ModR/M byte jump once more, on its class: the reg field, and
// whether the operand is a register or in memory. Told the class, the compiler folds the group
// member, the register operand, the operand form and its cycles into constants, and the
// instruction decodes only the rest of the byte at run time.
template <size_t opcode, uint8_t modrm_class>
[[gnu::always_inline]] inline const void * i8086::threaded_instruction( ThreadedBatch & batch, const ThreadedExits & exits )
{
    // Built anew for every instruction. What must outlive the instruction has to go into batch or
    // cpu, because nothing else here is carried over.
    LoopState state;
    // Set before execution, since the decoding inside execute_instruction relies on it. Handlers
    // instantiated with the opcode alone get the default class declared with the template.
    state.modrm_class = modrm_class;
    // IP of the instruction's first byte, not of the byte after it; the length is kept apart in
    // _bc and added only once the instruction is done.
    state.ip = batch.next_ip;
    state._pcode = batch.pcode;
    // Counts the opcode byte itself. An instruction that leaves ip and _bc alone is therefore
    // followed by the very next byte.
    state._bc = 1;
    state.far_transfer = false;
    // The count runs in the units of to_go, not from zero: at -960, an opcode with a base cost of
    // 4 starts its execution at -956. Instructions may add to it, but must not read it as a total.
    state.cycles = batch.to_go + i8086_cycles[ opcode ];
    // Counted per dispatch, so a prefix byte gets a count of its own besides the instruction it
    // precedes.
    opcode_usage[ opcode ]++;
    Step step = execute_instruction( opcode, state );
    // Stored before the halt test, so that the cycles of a halting instruction are part of the
    // total the run returns.
    batch.to_go = state.cycles;
    if ( Step::Halt == step )
        return exits.halted; // the HLT left IP at itself
    // The same sum serves straight code and transfers, so a jump must leave ip and _bc adding up
    // to its target. The cast wraps within the segment: 0xFFFE with a length of 3 continues at
    // 0x0001.
    batch.next_ip = static_cast<uint16_t>( state.ip + state._bc );
    if ( Step::Prefix == step )
    {
        // Turns to_go into plain cycles spent, which is never negative, so the next instruction
        // that is not a prefix always fails the budget test and reaches batch_end, where the
        // prefixes are cleared. Example: a budget of 1000 with 42 spent goes from -958 to 42. A
        // second prefix adds a budget of 0 and changes nothing. Ordinary instructions thus need no
        // test of their own for a pending prefix.
        batch.to_go += batch.budget;
        batch.budget = 0;
    }
    else
    {
        // Must come before next_handler, which adds next_ip to the cached base; after a change of
        // CS the old base would fetch from the wrong segment.
        if ( Step::Transfer == step )
            follow_code_segment( batch.code );
        // Tested after the instruction, so a run can exceed its budget by the rest of the last
        // instruction. Going to batch_end also skips the run state check, which is made at the
        // boundary label when execution goes on.
        if ( !batch.budget_left() ) [[unlikely]]
            return exits.batch_end;
    }
    // A prefix arrives here without a budget test, so the budget cannot end the run between a
    // prefix and its instruction.
    return next_handler( batch, exits );
}

// An opcode's handlers by ModR/M class, one for each reg field with a register operand and one
// for each with a memory operand, and the table that picks them by the byte shifted right by
// three.
#define VOMEK_CLASS_LABELS( op ) \
    &&op_##op##_M0, &&op_##op##_M1, &&op_##op##_M2, &&op_##op##_M3, &&op_##op##_M4, &&op_##op##_M5, &&op_##op##_M6, &&op_##op##_M7, \
    &&op_##op##_M0, &&op_##op##_M1, &&op_##op##_M2, &&op_##op##_M3, &&op_##op##_M4, &&op_##op##_M5, &&op_##op##_M6, &&op_##op##_M7, \
    &&op_##op##_M0, &&op_##op##_M1, &&op_##op##_M2, &&op_##op##_M3, &&op_##op##_M4, &&op_##op##_M5, &&op_##op##_M6, &&op_##op##_M7, \
    &&op_##op##_18, &&op_##op##_19, &&op_##op##_1A, &&op_##op##_1B, &&op_##op##_1C, &&op_##op##_1D, &&op_##op##_1E, &&op_##op##_1F
// Defines one label and its jump. For F6, M1 and memory class 1 it yields op_F6_M1, which runs
// threaded_instruction with opcode 0xF6 and that class. The opcode is pasted into label names and
// after 0x, so it must be written as two upper-case hex digits without a prefix.
#define VOMEK_CLASS_HANDLER( op, label, k ) \
    op_##op##_##label: goto *cpu.threaded_instruction<0x##op, k>( batch, exits );
// The shift drops the three r/m bits and leaves mod and reg, a value from 0 to 31. ModR/M 0xC8
// gives 0x19: register operand, reg 1. 0x0E, 0x4E and 0x8E give 1, 9 and 17, which all lead to M1,
// because the class does not tell the three memory modes apart. The second byte is read here
// before the instruction is decoded, so both ways of fetching must supply it.
#define VOMEK_CLASS_HANDLERS( op ) \
    op_##op: goto *classes_##op[ batch.pcode[ 1 ] >> 3 ]; \
    VOMEK_CLASS_HANDLER( op, M0, LoopState::MemoryClass + 0 ) VOMEK_CLASS_HANDLER( op, M1, LoopState::MemoryClass + 1 ) \
    VOMEK_CLASS_HANDLER( op, M2, LoopState::MemoryClass + 2 ) VOMEK_CLASS_HANDLER( op, M3, LoopState::MemoryClass + 3 ) \
    VOMEK_CLASS_HANDLER( op, M4, LoopState::MemoryClass + 4 ) VOMEK_CLASS_HANDLER( op, M5, LoopState::MemoryClass + 5 ) \
    VOMEK_CLASS_HANDLER( op, M6, LoopState::MemoryClass + 6 ) VOMEK_CLASS_HANDLER( op, M7, LoopState::MemoryClass + 7 ) \
    VOMEK_CLASS_HANDLER( op, 18, 0x18 ) VOMEK_CLASS_HANDLER( op, 19, 0x19 ) \
    VOMEK_CLASS_HANDLER( op, 1A, 0x1A ) VOMEK_CLASS_HANDLER( op, 1B, 0x1B ) \
    VOMEK_CLASS_HANDLER( op, 1C, 0x1C ) VOMEK_CLASS_HANDLER( op, 1D, 0x1D ) \
    VOMEK_CLASS_HANDLER( op, 1E, 0x1E ) VOMEK_CLASS_HANDLER( op, 1F, 0x1F )

// The loop works on `cpu`, the one processor there is, rather than on `this`: with the object's
// address a constant, the handlers reach its fields without a host register to hold it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic" // label addresses and computed gotos
uint64_t i8086::run_threaded( uint64_t maxcycles )
{
    // The position in the table is the opcode, so entries must stay in numeric order; a swapped
    // pair would compile and run the wrong instructions.
    static const void * const handlers[ 256 ] = {
        &&op_00, &&op_01, &&op_02, &&op_03, &&op_04, &&op_05, &&op_06, &&op_07,
        &&op_08, &&op_09, &&op_0A, &&op_0B, &&op_0C, &&op_0D, &&op_0E, &&op_0F,
        &&op_10, &&op_11, &&op_12, &&op_13, &&op_14, &&op_15, &&op_16, &&op_17,
        &&op_18, &&op_19, &&op_1A, &&op_1B, &&op_1C, &&op_1D, &&op_1E, &&op_1F,
        &&op_20, &&op_21, &&op_22, &&op_23, &&op_24, &&op_25, &&op_26, &&op_27,
        &&op_28, &&op_29, &&op_2A, &&op_2B, &&op_2C, &&op_2D, &&op_2E, &&op_2F,
        &&op_30, &&op_31, &&op_32, &&op_33, &&op_34, &&op_35, &&op_36, &&op_37,
        &&op_38, &&op_39, &&op_3A, &&op_3B, &&op_3C, &&op_3D, &&op_3E, &&op_3F,
        &&op_40, &&op_41, &&op_42, &&op_43, &&op_44, &&op_45, &&op_46, &&op_47,
        &&op_48, &&op_49, &&op_4A, &&op_4B, &&op_4C, &&op_4D, &&op_4E, &&op_4F,
        &&op_50, &&op_51, &&op_52, &&op_53, &&op_54, &&op_55, &&op_56, &&op_57,
        &&op_58, &&op_59, &&op_5A, &&op_5B, &&op_5C, &&op_5D, &&op_5E, &&op_5F,
        &&op_60, &&op_61, &&op_62, &&op_63, &&op_64, &&op_65, &&op_66, &&op_67,
        &&op_68, &&op_69, &&op_6A, &&op_6B, &&op_6C, &&op_6D, &&op_6E, &&op_6F,
        &&op_70, &&op_71, &&op_72, &&op_73, &&op_74, &&op_75, &&op_76, &&op_77,
        &&op_78, &&op_79, &&op_7A, &&op_7B, &&op_7C, &&op_7D, &&op_7E, &&op_7F,
        &&op_80, &&op_81, &&op_82, &&op_83, &&op_84, &&op_85, &&op_86, &&op_87,
        &&op_88, &&op_89, &&op_8A, &&op_8B, &&op_8C, &&op_8D, &&op_8E, &&op_8F,
        &&op_90, &&op_91, &&op_92, &&op_93, &&op_94, &&op_95, &&op_96, &&op_97,
        &&op_98, &&op_99, &&op_9A, &&op_9B, &&op_9C, &&op_9D, &&op_9E, &&op_9F,
        &&op_A0, &&op_A1, &&op_A2, &&op_A3, &&op_A4, &&op_A5, &&op_A6, &&op_A7,
        &&op_A8, &&op_A9, &&op_AA, &&op_AB, &&op_AC, &&op_AD, &&op_AE, &&op_AF,
        &&op_B0, &&op_B1, &&op_B2, &&op_B3, &&op_B4, &&op_B5, &&op_B6, &&op_B7,
        &&op_B8, &&op_B9, &&op_BA, &&op_BB, &&op_BC, &&op_BD, &&op_BE, &&op_BF,
        &&op_C0, &&op_C1, &&op_C2, &&op_C3, &&op_C4, &&op_C5, &&op_C6, &&op_C7,
        &&op_C8, &&op_C9, &&op_CA, &&op_CB, &&op_CC, &&op_CD, &&op_CE, &&op_CF,
        &&op_D0, &&op_D1, &&op_D2, &&op_D3, &&op_D4, &&op_D5, &&op_D6, &&op_D7,
        &&op_D8, &&op_D9, &&op_DA, &&op_DB, &&op_DC, &&op_DD, &&op_DE, &&op_DF,
        &&op_E0, &&op_E1, &&op_E2, &&op_E3, &&op_E4, &&op_E5, &&op_E6, &&op_E7,
        &&op_E8, &&op_E9, &&op_EA, &&op_EB, &&op_EC, &&op_ED, &&op_EE, &&op_EF,
        &&op_F0, &&op_F1, &&op_F2, &&op_F3, &&op_F4, &&op_F5, &&op_F6, &&op_F7,
        &&op_F8, &&op_F9, &&op_FA, &&op_FB, &&op_FC, &&op_FD, &&op_FE, &&op_FF,
    };
    // By ModR/M class, for the opcodes with a ModR/M byte that are frequent in real code. More
    // of them made this one large function slower on every instruction (the handlers' host
    // registers).
    static const void * const classes_F6[ 32 ] = { VOMEK_CLASS_LABELS( F6 ) };
    // The name must be classes_ plus the opcode's digits, as VOMEK_CLASS_HANDLERS builds it.
    // Giving another opcode classes takes a table here and that macro in place of its plain
    // handler below; its entry in handlers stays as it is, since the macro defines the same op_
    // label.
    static const void * const classes_F7[ 32 ] = { VOMEK_CLASS_LABELS( F7 ) };
    static const void * const classes_FE[ 32 ] = { VOMEK_CLASS_LABELS( FE ) };
    static const void * const classes_D1[ 32 ] = { VOMEK_CLASS_LABELS( D1 ) };
    static const void * const classes_80[ 32 ] = { VOMEK_CLASS_LABELS( 80 ) };
    static const void * const classes_83[ 32 ] = { VOMEK_CLASS_LABELS( 83 ) };
    static const void * const classes_88[ 32 ] = { VOMEK_CLASS_LABELS( 88 ) };
    static const void * const classes_8A[ 32 ] = { VOMEK_CLASS_LABELS( 8A ) };
    static const void * const classes_03[ 32 ] = { VOMEK_CLASS_LABELS( 03 ) };
    static const void * const classes_3B[ 32 ] = { VOMEK_CLASS_LABELS( 3B ) };
    static const void * const classes_89[ 32 ] = { VOMEK_CLASS_LABELS( 89 ) };
    static const void * const classes_8B[ 32 ] = { VOMEK_CLASS_LABELS( 8B ) };
    // Built once per run and never changed; the helpers only choose among these addresses.
    const ThreadedExits exits{ handlers, &&boundary, &&batch_end, &&halted };
    ThreadedBatch batch;
    // Taken from CS on entry, since CS may have changed between two runs.
    batch.code = code_segment( cpu.cs );
    batch.next_ip = cpu.ip;
    // to_go has to start out negative when read as signed. An unlimited request of UINT64_MAX
    // would otherwise start at 1 and end the run after a single instruction.
    batch.full_budget = std::min<uint64_t>( maxcycles, INT64_MAX );
    batch.budget = batch.full_budget;
    batch.to_go = 0 - batch.budget;
    // The run starts with no prefix in force, whatever the fields held before. Later they are
    // cleared only at batch_end.
    cpu.prefix_segment_override = NoPrefix;
    cpu.prefix_repeat_opcode = NoPrefix;

boundary:
    // Entered at the start of a run, after a prefixed instruction and whenever next_handler
    // declines. The last can be due to the end of CS alone, so the state is tested again here.
    if ( 0 != g_State.load( std::memory_order_relaxed ) )
    {
        // handle_state works on cpu, not on batch: a trap entered with a stale IP would return to
        // the wrong instruction.
        cpu.ip = batch.next_ip;
        // A true result ends the run at once. cpu.ip is not written again, so what handle_state
        // left there stands.
        if ( cpu.handle_state() )
            return batch.to_go + batch.budget;
        cpu.follow_code_segment( batch.code ); // a single-step trap enters its handler
        // Read back after the call because handle_state may have moved execution elsewhere;
        // without this the interrupted code would simply go on.
        batch.next_ip = cpu.ip;
    }
    // Fetches for both cases that lead here, including instructions too near the end of CS for the
    // direct pointer of next_handler.
    batch.pcode = cpu.instruction_bytes( batch.code, batch.next_ip );
    // Dispatches without looking at the state again, so each pass through the boundary executes
    // one instruction even when the state stays set. Single-stepping depends on this progress: one
    // instruction, then back to the boundary.
    goto *handlers[ batch.pcode[ 0 ] ];

batch_end:
    // Clearing happens here and not in the handlers, so that instructions without a prefix do not
    // pay for it.
    cpu.prefix_segment_override = NoPrefix;
    cpu.prefix_repeat_opcode = NoPrefix;
    // Goes back to counting against the full budget. After a prefixed instruction with 59 cycles
    // spent in all and a budget of 1000, 59 + 0 - 1000 gives -941 and the run continues. When the
    // budget was simply used up, budget equals full_budget and the value does not change. The line
    // must precede the next one, as it needs the old budget.
    batch.to_go = batch.to_go + batch.budget - batch.full_budget;
    batch.budget = batch.full_budget;
    // Goes to the boundary because the next instruction is not fetched yet: the handler left
    // before its call to next_handler.
    if ( batch.budget_left() )
        goto boundary;
    // The next run starts from cpu.ip, so the position is written back before leaving.
    cpu.ip = batch.next_ip;
    // Can be more than maxcycles: with a budget of 1000 and to_go at 5, the result is 1005.
    return batch.to_go + batch.budget;

halted:
    // Does not store next_ip, because the halting instruction has already set IP. The sum is also
    // right after a prefix, when budget is 0 and to_go is the plain count.
    return batch.to_go + batch.budget;

    // Every handler ends in a computed goto, so none falls through into the next and their order
    // has no effect. With the opcode as the only template argument, the ModR/M byte, where there
    // is one, is decoded entirely at run time.
    op_00: goto *cpu.threaded_instruction<0x00>( batch, exits );
    op_01: goto *cpu.threaded_instruction<0x01>( batch, exits );
    op_02: goto *cpu.threaded_instruction<0x02>( batch, exits );
    VOMEK_CLASS_HANDLERS( 03 )
    op_04: goto *cpu.threaded_instruction<0x04>( batch, exits );
    op_05: goto *cpu.threaded_instruction<0x05>( batch, exits );
    op_06: goto *cpu.threaded_instruction<0x06>( batch, exits );
    op_07: goto *cpu.threaded_instruction<0x07>( batch, exits );
    op_08: goto *cpu.threaded_instruction<0x08>( batch, exits );
    op_09: goto *cpu.threaded_instruction<0x09>( batch, exits );
    op_0A: goto *cpu.threaded_instruction<0x0A>( batch, exits );
    op_0B: goto *cpu.threaded_instruction<0x0B>( batch, exits );
    op_0C: goto *cpu.threaded_instruction<0x0C>( batch, exits );
    op_0D: goto *cpu.threaded_instruction<0x0D>( batch, exits );
    op_0E: goto *cpu.threaded_instruction<0x0E>( batch, exits );
    op_0F: goto *cpu.threaded_instruction<0x0F>( batch, exits );
    op_10: goto *cpu.threaded_instruction<0x10>( batch, exits );
    op_11: goto *cpu.threaded_instruction<0x11>( batch, exits );
    op_12: goto *cpu.threaded_instruction<0x12>( batch, exits );
    op_13: goto *cpu.threaded_instruction<0x13>( batch, exits );
    op_14: goto *cpu.threaded_instruction<0x14>( batch, exits );
    op_15: goto *cpu.threaded_instruction<0x15>( batch, exits );
    op_16: goto *cpu.threaded_instruction<0x16>( batch, exits );
    op_17: goto *cpu.threaded_instruction<0x17>( batch, exits );
    op_18: goto *cpu.threaded_instruction<0x18>( batch, exits );
    op_19: goto *cpu.threaded_instruction<0x19>( batch, exits );
    op_1A: goto *cpu.threaded_instruction<0x1A>( batch, exits );
    op_1B: goto *cpu.threaded_instruction<0x1B>( batch, exits );
    op_1C: goto *cpu.threaded_instruction<0x1C>( batch, exits );
    op_1D: goto *cpu.threaded_instruction<0x1D>( batch, exits );
    op_1E: goto *cpu.threaded_instruction<0x1E>( batch, exits );
    op_1F: goto *cpu.threaded_instruction<0x1F>( batch, exits );
    op_20: goto *cpu.threaded_instruction<0x20>( batch, exits );
    op_21: goto *cpu.threaded_instruction<0x21>( batch, exits );
    op_22: goto *cpu.threaded_instruction<0x22>( batch, exits );
    op_23: goto *cpu.threaded_instruction<0x23>( batch, exits );
    op_24: goto *cpu.threaded_instruction<0x24>( batch, exits );
    op_25: goto *cpu.threaded_instruction<0x25>( batch, exits );
    // 0x26, like 0x2E, 0x36 and 0x3E, is a segment override prefix on the 8086. Prefixes get
    // ordinary handlers; the step returned by execute_instruction is what sets them apart.
    op_26: goto *cpu.threaded_instruction<0x26>( batch, exits );
    op_27: goto *cpu.threaded_instruction<0x27>( batch, exits );
    op_28: goto *cpu.threaded_instruction<0x28>( batch, exits );
    op_29: goto *cpu.threaded_instruction<0x29>( batch, exits );
    op_2A: goto *cpu.threaded_instruction<0x2A>( batch, exits );
    op_2B: goto *cpu.threaded_instruction<0x2B>( batch, exits );
    op_2C: goto *cpu.threaded_instruction<0x2C>( batch, exits );
    op_2D: goto *cpu.threaded_instruction<0x2D>( batch, exits );
    op_2E: goto *cpu.threaded_instruction<0x2E>( batch, exits );
    op_2F: goto *cpu.threaded_instruction<0x2F>( batch, exits );
    op_30: goto *cpu.threaded_instruction<0x30>( batch, exits );
    op_31: goto *cpu.threaded_instruction<0x31>( batch, exits );
    op_32: goto *cpu.threaded_instruction<0x32>( batch, exits );
    op_33: goto *cpu.threaded_instruction<0x33>( batch, exits );
    op_34: goto *cpu.threaded_instruction<0x34>( batch, exits );
    op_35: goto *cpu.threaded_instruction<0x35>( batch, exits );
    op_36: goto *cpu.threaded_instruction<0x36>( batch, exits );
    op_37: goto *cpu.threaded_instruction<0x37>( batch, exits );
    op_38: goto *cpu.threaded_instruction<0x38>( batch, exits );
    op_39: goto *cpu.threaded_instruction<0x39>( batch, exits );
    op_3A: goto *cpu.threaded_instruction<0x3A>( batch, exits );
    VOMEK_CLASS_HANDLERS( 3B )
    op_3C: goto *cpu.threaded_instruction<0x3C>( batch, exits );
    op_3D: goto *cpu.threaded_instruction<0x3D>( batch, exits );
    op_3E: goto *cpu.threaded_instruction<0x3E>( batch, exits );
    op_3F: goto *cpu.threaded_instruction<0x3F>( batch, exits );
    op_40: goto *cpu.threaded_instruction<0x40>( batch, exits );
    op_41: goto *cpu.threaded_instruction<0x41>( batch, exits );
    op_42: goto *cpu.threaded_instruction<0x42>( batch, exits );
    op_43: goto *cpu.threaded_instruction<0x43>( batch, exits );
    op_44: goto *cpu.threaded_instruction<0x44>( batch, exits );
    op_45: goto *cpu.threaded_instruction<0x45>( batch, exits );
    op_46: goto *cpu.threaded_instruction<0x46>( batch, exits );
    op_47: goto *cpu.threaded_instruction<0x47>( batch, exits );
    op_48: goto *cpu.threaded_instruction<0x48>( batch, exits );
    op_49: goto *cpu.threaded_instruction<0x49>( batch, exits );
    op_4A: goto *cpu.threaded_instruction<0x4A>( batch, exits );
    op_4B: goto *cpu.threaded_instruction<0x4B>( batch, exits );
    op_4C: goto *cpu.threaded_instruction<0x4C>( batch, exits );
    op_4D: goto *cpu.threaded_instruction<0x4D>( batch, exits );
    op_4E: goto *cpu.threaded_instruction<0x4E>( batch, exits );
    op_4F: goto *cpu.threaded_instruction<0x4F>( batch, exits );
    op_50: goto *cpu.threaded_instruction<0x50>( batch, exits );
    op_51: goto *cpu.threaded_instruction<0x51>( batch, exits );
    op_52: goto *cpu.threaded_instruction<0x52>( batch, exits );
    op_53: goto *cpu.threaded_instruction<0x53>( batch, exits );
    op_54: goto *cpu.threaded_instruction<0x54>( batch, exits );
    op_55: goto *cpu.threaded_instruction<0x55>( batch, exits );
    op_56: goto *cpu.threaded_instruction<0x56>( batch, exits );
    op_57: goto *cpu.threaded_instruction<0x57>( batch, exits );
    op_58: goto *cpu.threaded_instruction<0x58>( batch, exits );
    op_59: goto *cpu.threaded_instruction<0x59>( batch, exits );
    op_5A: goto *cpu.threaded_instruction<0x5A>( batch, exits );
    op_5B: goto *cpu.threaded_instruction<0x5B>( batch, exits );
    op_5C: goto *cpu.threaded_instruction<0x5C>( batch, exits );
    op_5D: goto *cpu.threaded_instruction<0x5D>( batch, exits );
    op_5E: goto *cpu.threaded_instruction<0x5E>( batch, exits );
    op_5F: goto *cpu.threaded_instruction<0x5F>( batch, exits );
    op_60: goto *cpu.threaded_instruction<0x60>( batch, exits );
    op_61: goto *cpu.threaded_instruction<0x61>( batch, exits );
    op_62: goto *cpu.threaded_instruction<0x62>( batch, exits );
    op_63: goto *cpu.threaded_instruction<0x63>( batch, exits );
    op_64: goto *cpu.threaded_instruction<0x64>( batch, exits );
    op_65: goto *cpu.threaded_instruction<0x65>( batch, exits );
    op_66: goto *cpu.threaded_instruction<0x66>( batch, exits );
    op_67: goto *cpu.threaded_instruction<0x67>( batch, exits );
    op_68: goto *cpu.threaded_instruction<0x68>( batch, exits );
    op_69: goto *cpu.threaded_instruction<0x69>( batch, exits );
    op_6A: goto *cpu.threaded_instruction<0x6A>( batch, exits );
    op_6B: goto *cpu.threaded_instruction<0x6B>( batch, exits );
    op_6C: goto *cpu.threaded_instruction<0x6C>( batch, exits );
    op_6D: goto *cpu.threaded_instruction<0x6D>( batch, exits );
    op_6E: goto *cpu.threaded_instruction<0x6E>( batch, exits );
    op_6F: goto *cpu.threaded_instruction<0x6F>( batch, exits );
    op_70: goto *cpu.threaded_instruction<0x70>( batch, exits );
    op_71: goto *cpu.threaded_instruction<0x71>( batch, exits );
    op_72: goto *cpu.threaded_instruction<0x72>( batch, exits );
    op_73: goto *cpu.threaded_instruction<0x73>( batch, exits );
    op_74: goto *cpu.threaded_instruction<0x74>( batch, exits );
    op_75: goto *cpu.threaded_instruction<0x75>( batch, exits );
    op_76: goto *cpu.threaded_instruction<0x76>( batch, exits );
    op_77: goto *cpu.threaded_instruction<0x77>( batch, exits );
    op_78: goto *cpu.threaded_instruction<0x78>( batch, exits );
    op_79: goto *cpu.threaded_instruction<0x79>( batch, exits );
    op_7A: goto *cpu.threaded_instruction<0x7A>( batch, exits );
    op_7B: goto *cpu.threaded_instruction<0x7B>( batch, exits );
    op_7C: goto *cpu.threaded_instruction<0x7C>( batch, exits );
    op_7D: goto *cpu.threaded_instruction<0x7D>( batch, exits );
    op_7E: goto *cpu.threaded_instruction<0x7E>( batch, exits );
    op_7F: goto *cpu.threaded_instruction<0x7F>( batch, exits );
    VOMEK_CLASS_HANDLERS( 80 )
    op_81: goto *cpu.threaded_instruction<0x81>( batch, exits );
    op_82: goto *cpu.threaded_instruction<0x82>( batch, exits );
    VOMEK_CLASS_HANDLERS( 83 )
    op_84: goto *cpu.threaded_instruction<0x84>( batch, exits );
    op_85: goto *cpu.threaded_instruction<0x85>( batch, exits );
    op_86: goto *cpu.threaded_instruction<0x86>( batch, exits );
    op_87: goto *cpu.threaded_instruction<0x87>( batch, exits );
    VOMEK_CLASS_HANDLERS( 88 )
    VOMEK_CLASS_HANDLERS( 89 )
    VOMEK_CLASS_HANDLERS( 8A )
    VOMEK_CLASS_HANDLERS( 8B )
    op_8C: goto *cpu.threaded_instruction<0x8C>( batch, exits );
    op_8D: goto *cpu.threaded_instruction<0x8D>( batch, exits );
    op_8E: goto *cpu.threaded_instruction<0x8E>( batch, exits );
    op_8F: goto *cpu.threaded_instruction<0x8F>( batch, exits );
    op_90: goto *cpu.threaded_instruction<0x90>( batch, exits );
    op_91: goto *cpu.threaded_instruction<0x91>( batch, exits );
    op_92: goto *cpu.threaded_instruction<0x92>( batch, exits );
    op_93: goto *cpu.threaded_instruction<0x93>( batch, exits );
    op_94: goto *cpu.threaded_instruction<0x94>( batch, exits );
    op_95: goto *cpu.threaded_instruction<0x95>( batch, exits );
    op_96: goto *cpu.threaded_instruction<0x96>( batch, exits );
    op_97: goto *cpu.threaded_instruction<0x97>( batch, exits );
    op_98: goto *cpu.threaded_instruction<0x98>( batch, exits );
    op_99: goto *cpu.threaded_instruction<0x99>( batch, exits );
    // 0x9A is the far CALL, which loads CS. Such an instruction has to report Step::Transfer, or
    // batch.code would keep the old segment for the next fetch.
    op_9A: goto *cpu.threaded_instruction<0x9A>( batch, exits );
    op_9B: goto *cpu.threaded_instruction<0x9B>( batch, exits );
    op_9C: goto *cpu.threaded_instruction<0x9C>( batch, exits );
    op_9D: goto *cpu.threaded_instruction<0x9D>( batch, exits );
    op_9E: goto *cpu.threaded_instruction<0x9E>( batch, exits );
    op_9F: goto *cpu.threaded_instruction<0x9F>( batch, exits );
    op_A0: goto *cpu.threaded_instruction<0xA0>( batch, exits );
    op_A1: goto *cpu.threaded_instruction<0xA1>( batch, exits );
    op_A2: goto *cpu.threaded_instruction<0xA2>( batch, exits );
    op_A3: goto *cpu.threaded_instruction<0xA3>( batch, exits );
    // From here to 0xAF, except for the two TEST opcodes 0xA8 and 0xA9, come the string
    // instructions. A repeated one finishes in a single step, so the budget and the run state are
    // looked at only afterwards: a byte MOVS with CX at 0xFFFF takes 65535 * 17 = 1114095 cycles
    // in one go.
    op_A4: goto *cpu.threaded_instruction<0xA4>( batch, exits );
    op_A5: goto *cpu.threaded_instruction<0xA5>( batch, exits );
    op_A6: goto *cpu.threaded_instruction<0xA6>( batch, exits );
    op_A7: goto *cpu.threaded_instruction<0xA7>( batch, exits );
    op_A8: goto *cpu.threaded_instruction<0xA8>( batch, exits );
    op_A9: goto *cpu.threaded_instruction<0xA9>( batch, exits );
    op_AA: goto *cpu.threaded_instruction<0xAA>( batch, exits );
    op_AB: goto *cpu.threaded_instruction<0xAB>( batch, exits );
    op_AC: goto *cpu.threaded_instruction<0xAC>( batch, exits );
    op_AD: goto *cpu.threaded_instruction<0xAD>( batch, exits );
    op_AE: goto *cpu.threaded_instruction<0xAE>( batch, exits );
    op_AF: goto *cpu.threaded_instruction<0xAF>( batch, exits );
    op_B0: goto *cpu.threaded_instruction<0xB0>( batch, exits );
    op_B1: goto *cpu.threaded_instruction<0xB1>( batch, exits );
    op_B2: goto *cpu.threaded_instruction<0xB2>( batch, exits );
    op_B3: goto *cpu.threaded_instruction<0xB3>( batch, exits );
    op_B4: goto *cpu.threaded_instruction<0xB4>( batch, exits );
    op_B5: goto *cpu.threaded_instruction<0xB5>( batch, exits );
    op_B6: goto *cpu.threaded_instruction<0xB6>( batch, exits );
    op_B7: goto *cpu.threaded_instruction<0xB7>( batch, exits );
    op_B8: goto *cpu.threaded_instruction<0xB8>( batch, exits );
    op_B9: goto *cpu.threaded_instruction<0xB9>( batch, exits );
    op_BA: goto *cpu.threaded_instruction<0xBA>( batch, exits );
    op_BB: goto *cpu.threaded_instruction<0xBB>( batch, exits );
    op_BC: goto *cpu.threaded_instruction<0xBC>( batch, exits );
    op_BD: goto *cpu.threaded_instruction<0xBD>( batch, exits );
    op_BE: goto *cpu.threaded_instruction<0xBE>( batch, exits );
    op_BF: goto *cpu.threaded_instruction<0xBF>( batch, exits );
    op_C0: goto *cpu.threaded_instruction<0xC0>( batch, exits );
    op_C1: goto *cpu.threaded_instruction<0xC1>( batch, exits );
    op_C2: goto *cpu.threaded_instruction<0xC2>( batch, exits );
    op_C3: goto *cpu.threaded_instruction<0xC3>( batch, exits );
    op_C4: goto *cpu.threaded_instruction<0xC4>( batch, exits );
    op_C5: goto *cpu.threaded_instruction<0xC5>( batch, exits );
    op_C6: goto *cpu.threaded_instruction<0xC6>( batch, exits );
    op_C7: goto *cpu.threaded_instruction<0xC7>( batch, exits );
    op_C8: goto *cpu.threaded_instruction<0xC8>( batch, exits );
    op_C9: goto *cpu.threaded_instruction<0xC9>( batch, exits );
    op_CA: goto *cpu.threaded_instruction<0xCA>( batch, exits );
    op_CB: goto *cpu.threaded_instruction<0xCB>( batch, exits );
    op_CC: goto *cpu.threaded_instruction<0xCC>( batch, exits );
    op_CD: goto *cpu.threaded_instruction<0xCD>( batch, exits );
    op_CE: goto *cpu.threaded_instruction<0xCE>( batch, exits );
    op_CF: goto *cpu.threaded_instruction<0xCF>( batch, exits );
    op_D0: goto *cpu.threaded_instruction<0xD0>( batch, exits );
    VOMEK_CLASS_HANDLERS( D1 )
    op_D2: goto *cpu.threaded_instruction<0xD2>( batch, exits );
    op_D3: goto *cpu.threaded_instruction<0xD3>( batch, exits );
    op_D4: goto *cpu.threaded_instruction<0xD4>( batch, exits );
    op_D5: goto *cpu.threaded_instruction<0xD5>( batch, exits );
    op_D6: goto *cpu.threaded_instruction<0xD6>( batch, exits );
    op_D7: goto *cpu.threaded_instruction<0xD7>( batch, exits );
    op_D8: goto *cpu.threaded_instruction<0xD8>( batch, exits );
    op_D9: goto *cpu.threaded_instruction<0xD9>( batch, exits );
    op_DA: goto *cpu.threaded_instruction<0xDA>( batch, exits );
    op_DB: goto *cpu.threaded_instruction<0xDB>( batch, exits );
    op_DC: goto *cpu.threaded_instruction<0xDC>( batch, exits );
    op_DD: goto *cpu.threaded_instruction<0xDD>( batch, exits );
    op_DE: goto *cpu.threaded_instruction<0xDE>( batch, exits );
    op_DF: goto *cpu.threaded_instruction<0xDF>( batch, exits );
    op_E0: goto *cpu.threaded_instruction<0xE0>( batch, exits );
    op_E1: goto *cpu.threaded_instruction<0xE1>( batch, exits );
    op_E2: goto *cpu.threaded_instruction<0xE2>( batch, exits );
    op_E3: goto *cpu.threaded_instruction<0xE3>( batch, exits );
    op_E4: goto *cpu.threaded_instruction<0xE4>( batch, exits );
    op_E5: goto *cpu.threaded_instruction<0xE5>( batch, exits );
    op_E6: goto *cpu.threaded_instruction<0xE6>( batch, exits );
    op_E7: goto *cpu.threaded_instruction<0xE7>( batch, exits );
    op_E8: goto *cpu.threaded_instruction<0xE8>( batch, exits );
    op_E9: goto *cpu.threaded_instruction<0xE9>( batch, exits );
    op_EA: goto *cpu.threaded_instruction<0xEA>( batch, exits );
    op_EB: goto *cpu.threaded_instruction<0xEB>( batch, exits );
    op_EC: goto *cpu.threaded_instruction<0xEC>( batch, exits );
    op_ED: goto *cpu.threaded_instruction<0xED>( batch, exits );
    op_EE: goto *cpu.threaded_instruction<0xEE>( batch, exits );
    op_EF: goto *cpu.threaded_instruction<0xEF>( batch, exits );
    op_F0: goto *cpu.threaded_instruction<0xF0>( batch, exits );
    op_F1: goto *cpu.threaded_instruction<0xF1>( batch, exits );
    // 0xF2 and 0xF3 are the repeat prefixes. Their value has to survive until the string
    // instruction has run, which holds because the fields are cleared at batch_end and not between
    // the two handlers.
    op_F2: goto *cpu.threaded_instruction<0xF2>( batch, exits );
    op_F3: goto *cpu.threaded_instruction<0xF3>( batch, exits );
    // 0xF4 is HLT, the instruction that leaves through the halted exit.
    op_F4: goto *cpu.threaded_instruction<0xF4>( batch, exits );
    op_F5: goto *cpu.threaded_instruction<0xF5>( batch, exits );
    VOMEK_CLASS_HANDLERS( F6 )
    VOMEK_CLASS_HANDLERS( F7 )
    op_F8: goto *cpu.threaded_instruction<0xF8>( batch, exits );
    op_F9: goto *cpu.threaded_instruction<0xF9>( batch, exits );
    op_FA: goto *cpu.threaded_instruction<0xFA>( batch, exits );
    op_FB: goto *cpu.threaded_instruction<0xFB>( batch, exits );
    op_FC: goto *cpu.threaded_instruction<0xFC>( batch, exits );
    op_FD: goto *cpu.threaded_instruction<0xFD>( batch, exits );
    VOMEK_CLASS_HANDLERS( FE )
    op_FF: goto *cpu.threaded_instruction<0xFF>( batch, exits );
}
#pragma GCC diagnostic pop
#undef VOMEK_CLASS_HANDLERS
#undef VOMEK_CLASS_HANDLER
#undef VOMEK_CLASS_LABELS

// Runs for about maxcycles cycles and returns those actually spent, which can be more, or fewer
// after a halt or when handle_state ends the run.
uint64_t i8086::emulate( uint64_t maxcycles )
{
    // The handlers work on the global cpu whatever object this is called on, so any other object
    // would be ignored while cpu was changed.
    assert( &cpu == this );
    // Zero is handled here because run_threaded tests its budget only after an instruction and
    // would execute one even with nothing to spend.
    cycles = 0 == maxcycles ? 0 : run_threaded( maxcycles );
    return cycles;
}

// There is no limit to set on this path: the argument is ignored and the result is always 0.
unsigned i8086::set_block_limit( unsigned ) { return 0; }
// Nothing to do, because threaded_instruction adds to opcode_usage as it goes and the counts are
// current at any time.
void i8086::settle_opcode_counts() {}

#elif !defined( VOMEK_TRANSLATION )

// The same interface without label addresses. A budget of zero is passed on as it is, so its
// treatment is up to emulate_reference.
uint64_t i8086::emulate( uint64_t maxcycles ) { return emulate_reference( maxcycles ); }
// Ignores its argument here too, so callers need not know which path was built.
unsigned i8086::set_block_limit( unsigned ) { return 0; }
void i8086::settle_opcode_counts() {}

#endif
