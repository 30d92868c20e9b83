// The record arithmetic of DOSFCB on tables of field values.

#include "dos/fcb.hxx"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
DOSFCB MakeFcb( uint16_t recSize, uint16_t curBlock, uint8_t curRecord, uint32_t recNumber )
{
    DOSFCB fcb;
    memset( &fcb, 0, sizeof fcb );
    fcb.recSize = recSize;
    fcb.curBlock = curBlock;
    fcb.curRecord = curRecord;
    memcpy( fcb.recNumber, &recNumber, sizeof recNumber );
    return fcb;
}

uint32_t RawRecordNumber( const DOSFCB & fcb )
{
    uint32_t n = 0;
    memcpy( &n, fcb.recNumber, sizeof n );
    return n;
}
} // namespace

TEST( FcbRecords, LayoutMatchesDos )
{
    EXPECT_EQ( 12u, offsetof( DOSFCB, curBlock ) );
    EXPECT_EQ( 16u, offsetof( DOSFCB, fileSize ) );
    EXPECT_EQ( 32u, offsetof( DOSFCB, curRecord ) );
    EXPECT_EQ( 33u, offsetof( DOSFCB, recNumber ) );
    EXPECT_EQ( 6u, offsetof( DOSEXFCB, attr ) );
    EXPECT_EQ( 7u, offsetof( DOSEXFCB, fcb ) );
}

TEST( FcbRecords, OffsetsAndRandomRecordNumbers )
{
    struct Case
    {
        uint16_t recSize;
        uint16_t curBlock;
        uint8_t curRecord;
        uint32_t recNumber;
        uint32_t blockSize;
        uint64_t sequential;
        uint32_t random;
        uint64_t randomOffset;
    } cases[] = {
        { 128, 0, 0, 0, 16384, 0, 0, 0 },
        { 128, 1, 0, 128, 16384, 16384, 128, 16384 },
        { 128, 2, 43, 299, 16384, 299 * 128, 299, 299 * 128 },
        { 1, 299, 44, 38316, 128, 38316, 38316, 38316 },
        { 63, 0, 1, 0xaabbccdd, 63 * 128, 63, 0xaabbccdd, 0xaabbccddull * 63 }, // all 4 bytes
        { 64, 0, 1, 0xaabbccdd, 64 * 128, 64, 0xbbccdd, 0xbbccddull * 64 },     // only 3 bytes
        { 0, 5, 5, 7, 0, 0, 7, 0 },
        // Offsets beyond 32 bits stay exact, so that they can be refused.
        { 65535, 65535, 127, 0xffffff, 65535u * 128, ( 65535ull * 128 + 127 ) * 65535, 0xffffff, 0xffffffull * 65535 },
        { 32, 0, 0, 0xffff0000, 4096, 0, 0xffff0000, 0xffff0000ull * 32 },
    };
    for ( const Case & c : cases )
    {
        DOSFCB fcb = MakeFcb( c.recSize, c.curBlock, c.curRecord, c.recNumber );
        EXPECT_EQ( c.blockSize, fcb.BlockSize() ) << c.recSize;
        EXPECT_EQ( c.sequential, fcb.SequentialOffset() ) << c.recSize << " " << c.curBlock;
        EXPECT_EQ( c.random, fcb.RandomRecordNumber() ) << c.recSize << " " << c.recNumber;
        EXPECT_EQ( c.randomOffset, fcb.RandomOffset() ) << c.recSize << " " << c.recNumber;
    }
}

TEST( FcbRecords, ConversionsKeepBothPositionsEqual )
{
    struct Case
    {
        uint16_t recSize;
        uint32_t record;
        uint16_t curBlock;
        uint8_t curRecord;
    } cases[] = {
        { 128, 0, 0, 0 },    { 128, 127, 0, 127 },  { 128, 128, 1, 0 },
        { 128, 299, 2, 43 }, { 1, 38316, 299, 44 }, { 512, 0xfffff, 0x1fff, 127 },
    };
    for ( const Case & c : cases )
    {
        DOSFCB fromRandom = MakeFcb( c.recSize, 0xffff, 0xff, c.record );
        fromRandom.SetSequentialFromRandom();
        EXPECT_EQ( c.curBlock, fromRandom.curBlock ) << c.record;
        EXPECT_EQ( c.curRecord, fromRandom.curRecord ) << c.record;
        EXPECT_EQ( fromRandom.RandomOffset(), fromRandom.SequentialOffset() ) << c.record;

        DOSFCB fromSequential = MakeFcb( c.recSize, c.curBlock, c.curRecord, 0 );
        fromSequential.SetRandomFromSequential();
        EXPECT_EQ( c.record, fromSequential.RandomRecordNumber() ) << c.record;
        EXPECT_EQ( fromSequential.RandomOffset(), fromSequential.SequentialOffset() ) << c.record;
    }
}

TEST( FcbRecords, LargeRecordsLeaveTheFourthRecordNumberByteAlone )
{
    struct Case
    {
        uint16_t recSize;
        uint32_t before;
        uint32_t set;
        uint32_t after;
    } cases[] = {
        { 63, 0xab000000, 0x123456, 0x00123456 },
        { 64, 0xab000000, 0x123456, 0xab123456 },
        { 128, 0xab000000, 0x12345678, 0xab345678 },
        { 4096, 0xffffffff, 0, 0xff000000 },
    };
    for ( const Case & c : cases )
    {
        DOSFCB fcb = MakeFcb( c.recSize, 0, 0, c.before );
        fcb.SetRandomRecordNumber( c.set );
        EXPECT_EQ( c.after, RawRecordNumber( fcb ) ) << c.recSize;
    }
}

TEST( FcbRecords, SequentialAdvanceMovesToTheNextBlockAfterRecord127 )
{
    struct Case
    {
        uint16_t curBlock;
        uint8_t curRecord;
        uint16_t nextBlock;
        uint8_t nextRecord;
    } cases[] = {
        { 0, 0, 0, 1 },        { 0, 126, 0, 127 }, { 0, 127, 1, 0 },
        { 7, 127, 8, 0 },      { 0, 200, 1, 0 }, // a record beyond the block from the program
        { 0xffff, 127, 0, 0 },                   // the block number wraps like DOS's 16-bit field
    };
    for ( const Case & c : cases )
    {
        DOSFCB fcb = MakeFcb( 128, c.curBlock, c.curRecord, 0 );
        fcb.AdvanceSequential();
        EXPECT_EQ( c.nextBlock, fcb.curBlock ) << c.curBlock << " " << (int) c.curRecord;
        EXPECT_EQ( c.nextRecord, fcb.curRecord ) << c.curBlock << " " << (int) c.curRecord;
    }
}
