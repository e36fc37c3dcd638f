#include "carbon/drawing/QDRandom.h"

#include <gtest/gtest.h>

namespace {

class QDRandom : public ::testing::Test {
protected:
    void SetUp() override { fSaved = GetQDGlobalsRandomSeed(); }
    void TearDown() override { SetQDGlobalsRandomSeed(fSaved); }

private:
    long fSaved = 1;
};

// The minimal standard generator's first seeds from 1 are 16807, 282475249
// and 1622650073; Random answers their low words as signed numbers.
TEST_F(QDRandom, AnswersTheLowWordOfEachNewSeed) {
    SetQDGlobalsRandomSeed(1);
    EXPECT_EQ(Random(), 16807);
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 16807);
    EXPECT_EQ(Random(), 0x3AF1);
    EXPECT_EQ(Random(), SInt16(0xACD9));
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 1622650073);
}

// 728562614 × 16807 leaves 0x00018000, whose low word -32768 is out of range.
TEST_F(QDRandom, AnswersZeroInPlaceOfTheLowestWord) {
    SetQDGlobalsRandomSeed(728562614);
    EXPECT_EQ(Random(), 0);
    EXPECT_EQ(GetQDGlobalsRandomSeed(), 0x18000);
}

TEST_F(QDRandom, TakesASeedOfZeroAsOne) {
    SetQDGlobalsRandomSeed(0);
    EXPECT_EQ(Random(), 16807);
}

} // namespace
