// A fresh Apple Event Manager for each case, and small helpers to build and
// read descriptors.
#pragma once

#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The manager's state is shared by the whole process, so it is reset both before and after each
// case; otherwise a coercion handler installed in one case could answer in the next. The builders
// return a descriptor whose data the caller must release with AEDisposeDesc, while the readers
// only borrow theirs.
class AETest : public ::testing::Test {
protected:
    void SetUp() override { AEResetManagerForTesting(); }
    void TearDown() override { AEResetManagerForTesting(); }

    static AEDesc Long(SInt32 value) {
        AEDesc desc;
        EXPECT_EQ(AECreateDesc(typeSInt32, &value, sizeof value, &desc), noErr);
        return desc;
    }
    static AEDesc Text(const std::string& text, DescType type = typeChar) {
        AEDesc desc;
        EXPECT_EQ(AECreateDesc(type, text.data(), Size(text.size()), &desc), noErr);
        return desc;
    }
    static AEDesc Code(DescType type, FourCharCode code) {
        AEDesc desc;
        EXPECT_EQ(AECreateDesc(type, &code, sizeof code, &desc), noErr);
        return desc;
    }
    // The size is asked for first, so the buffer holds all the data and an empty descriptor gives
    // an empty vector.
    static std::vector<UInt8> Bytes(const AEDesc& desc) {
        std::vector<UInt8> bytes(size_t(AEGetDescDataSize(&desc)));
        EXPECT_EQ(AEGetDescData(&desc, bytes.data(), Size(bytes.size())), noErr);
        return bytes;
    }
    static std::string String(const AEDesc& desc) {
        std::vector<UInt8> bytes = Bytes(desc);
        return std::string(bytes.begin(), bytes.end());
    }
    // A wrong size is recorded as a failure without stopping the test, and the read stays bounded
    // by the four bytes of value.
    static SInt32 LongOf(const AEDesc& desc) {
        SInt32 value = 0;
        EXPECT_EQ(AEGetDescDataSize(&desc), 4);
        AEGetDescData(&desc, &value, sizeof value);
        return value;
    }
};
