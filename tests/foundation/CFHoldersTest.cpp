#include "src/foundation/core/LCFNumber.h"
#include "src/foundation/core/LCFObject.h"
#include "src/foundation/core/TCFType.h"

#include <gtest/gtest.h>

namespace {

// A number the test owns, with a known count.
CFNumberRef MakeNumber(SInt32 value) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

TEST(LCFObject, HoldsOneRetainCount) {
    CFNumberRef number = MakeNumber(1);
    CFNumberRef other = MakeNumber(2);
    {
        LCFObject holder(number);
        EXPECT_EQ(CFGetRetainCount(number), 2);
        holder.AdoptTypeRef(number); // already held: unchanged
        EXPECT_EQ(CFGetRetainCount(number), 2);
        holder.AdoptTypeRef(other);
        EXPECT_EQ(CFGetRetainCount(number), 1);
        EXPECT_EQ(CFGetRetainCount(other), 2);
        holder.AdoptTypeRef(nullptr);
        EXPECT_EQ(CFGetRetainCount(other), 1);
        EXPECT_EQ(holder.GetTypeRef(), nullptr);
        holder.AdoptTypeRef(other);
    }
    EXPECT_EQ(CFGetRetainCount(other), 1);
    CFRelease(number);
    CFRelease(other);
    LCFObject empty;
    EXPECT_EQ(empty.GetTypeRef(), nullptr);
}

TEST(LCFNumber, KeepsTheLow32Bits) {
    LCFNumber number(0x100000007L);
    SInt32 value = 0;
    ASSERT_TRUE(CFNumberGetValue(number.GetNumberRef(), kCFNumberSInt32Type, &value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(CFGetRetainCount(number.GetNumberRef()), 1);
}

TEST(TCFType, AdopterReleasesOnceAndCopyLeavesTheCallersCount) {
    CFNumberRef number = MakeNumber(3);
    {
        auto copy = TCFType<CFNumberRef>::MakeCopy(number);
        EXPECT_EQ(CFGetRetainCount(number), 2);
        auto second = copy;
        EXPECT_EQ(CFGetRetainCount(number), 3);
        auto moved = std::move(second);
        EXPECT_EQ(CFGetRetainCount(number), 3);
        EXPECT_FALSE(second);
    }
    EXPECT_EQ(CFGetRetainCount(number), 1); // the caller's own count is untouched

    CFRetain(number); // the adopter's count
    {
        auto adopter = TCFType<CFNumberRef>::MakeAdopter(number);
        EXPECT_EQ(CFGetRetainCount(number), 2);
        EXPECT_EQ(adopter.Get(), number);
    }
    EXPECT_EQ(CFGetRetainCount(number), 1);
    CFRelease(number);

    auto none = TCFType<CFNumberRef>::MakeCopy(nullptr);
    EXPECT_FALSE(none);
}

TEST(TCFNumber, HoldsALong) {
    TCFNumber<long, 10> number(-5000000000L);
    EXPECT_EQ(number.Value(), -5000000000L);
    EXPECT_EQ(CFGetRetainCount(number.Get()), 1);
}

TEST(TCFDict, LooksUpHeldValues) {
    CFNumberRef value = MakeNumber(9);
    TCFString key("tracks", kCFStringEncodingASCII);
    const void* keys[] = {key.StringRef()};
    const void* values[] = {value};
    CFDictionaryRef dict = CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
    CFRelease(value);
    {
        auto holder = TCFDict<TCFString, TCFObject>::MakeAdopter(dict);
        EXPECT_EQ(holder.Count(), 1);
        TCFObject found = holder.Get(key);
        EXPECT_EQ(found.Get(), value);
        EXPECT_FALSE(holder.Get(TCFString("absent", kCFStringEncodingASCII)));
        CFRetain(dict);
    }
    EXPECT_EQ(CFGetRetainCount(dict), 1);
    CFRelease(dict);
}

} // namespace
