#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST(CFNumber, CreateAndConvert) {
    SInt16 small = -300;
    CFHolder<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberShortType, &small));
    EXPECT_EQ(CFNumberGetType(n), kCFNumberSInt16Type);
    EXPECT_EQ(CFNumberGetByteSize(n), 2);
    EXPECT_FALSE(CFNumberIsFloatType(n));
    SInt64 wide = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &wide));
    EXPECT_EQ(wide, -300);
    SInt8 narrow = 0;
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt8Type, &narrow));  // lossy
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, -300.0);

    double pi = 3.75;
    CFHolder<CFNumberRef> f(CFNumberCreate(nullptr, kCFNumberFloat64Type, &pi));
    EXPECT_TRUE(CFNumberIsFloatType(f));
    int whole = 0;
    EXPECT_FALSE(CFNumberGetValue(f, kCFNumberIntType, &whole));
    EXPECT_EQ(whole, 3);
    float single = 0;
    EXPECT_TRUE(CFNumberGetValue(f, kCFNumberFloat32Type, &single));
    EXPECT_EQ(single, 3.75f);
    double third = 1.0 / 3.0;
    CFHolder<CFNumberRef> t(CFNumberCreate(nullptr, kCFNumberDoubleType, &third));
    EXPECT_FALSE(CFNumberGetValue(t, kCFNumberFloatType, &single));

    long long big = (1LL << 53) + 1;
    CFHolder<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberLongLongType, &big));
    EXPECT_FALSE(CFNumberGetValue(b, kCFNumberFloat64Type, &d));
    CFIndex index = 0;
    EXPECT_TRUE(CFNumberGetValue(b, kCFNumberCFIndexType, &index));
    EXPECT_EQ(index, big);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
}

TEST(CFNumber, CompareEqualAndHash) {
    int two = 2;
    double twoReal = 2.0, half = 2.5;
    CFHolder<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberIntType, &two));
    CFHolder<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberDoubleType, &twoReal));
    CFHolder<CFNumberRef> c(CFNumberCreate(nullptr, kCFNumberDoubleType, &half));
    EXPECT_EQ(CFNumberCompare(a, b, nullptr), kCFCompareEqualTo);
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_EQ(CFNumberCompare(a, c, nullptr), kCFCompareLessThan);
    EXPECT_EQ(CFNumberCompare(kCFNumberNaN, a, nullptr), kCFCompareLessThan);
    EXPECT_EQ(CFNumberCompare(kCFNumberPositiveInfinity, c, nullptr), kCFCompareGreaterThan);
}

TEST(CFBoolean, Values) {
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    CFRelease(kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(CFArray, RetainsItsValuesWithTypeCallBacks) {
    CFStringRef s = MakeUTF8("held");
    {
        CFHolder<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        CFArrayAppendValue(array, s);
        EXPECT_EQ(CFGetRetainCount(s), 2);
        CFArrayAppendValue(array, CFSTR("b"));
        CFArrayInsertValueAtIndex(array, 0, CFSTR("a"));
        ASSERT_EQ(CFArrayGetCount(array), 3);
        EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), CFSTR("a"));
        EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 3), CFSTR("b")), 2);
        CFHolder<CFStringRef> equal(MakeUTF8("held"));
        EXPECT_TRUE(CFArrayContainsValue(array, CFRangeMake(0, 3), equal));
        CFArrayRemoveValueAtIndex(array, 1);
        EXPECT_EQ(CFGetRetainCount(s), 1);
        CFArraySetValueAtIndex(array, 0, s);
        CFArrayExchangeValuesAtIndices(array, 0, 1);
        EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), s);
        CFHolder<CFArrayRef> copy(CFArrayCreateCopy(nullptr, array));
        EXPECT_TRUE(CFEqual(copy, array));
        EXPECT_EQ(CFGetRetainCount(s), 3);
    }
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFArray, NullCallBacksKeepRawPointers) {
    int values[3] = {3, 1, 2};
    const void* pointers[] = {&values[0], &values[1], &values[2]};
    CFHolder<CFArrayRef> array(CFArrayCreate(nullptr, pointers, 3, nullptr));
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), &values[2]);
    CFHolder<CFMutableArrayRef> sorted(CFArrayCreateMutableCopy(nullptr, 0, array));
    CFArraySortValues(sorted, CFRangeMake(0, 3),
                      [](const void* a, const void* b, void*) {
                          int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
                          return x < y ? kCFCompareLessThan : x > y ? kCFCompareGreaterThan : kCFCompareEqualTo;
                      },
                      nullptr);
    EXPECT_EQ(*static_cast<const int*>(CFArrayGetValueAtIndex(sorted, 0)), 1);
    EXPECT_EQ(*static_cast<const int*>(CFArrayGetValueAtIndex(sorted, 2)), 3);
    const void* all[3];
    CFArrayGetValues(sorted, CFRangeMake(0, 3), all);
    EXPECT_EQ(all[1], &values[2]);
    int sum = 0;
    CFArrayApplyFunction(sorted, CFRangeMake(0, 3),
                         [](const void* v, void* context) { *static_cast<int*>(context) += *static_cast<const int*>(v); },
                         &sum);
    EXPECT_EQ(sum, 6);
    CFArrayReplaceValues(sorted, CFRangeMake(0, 2), pointers, 1);
    EXPECT_EQ(CFArrayGetCount(sorted), 2);
}

TEST(CFDictionary, SetAddReplaceRemove) {
    CFHolder<CFMutableDictionaryRef> d(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFStringRef value = MakeUTF8("v1");
    CFDictionarySetValue(d, CFSTR("k1"), value);
    EXPECT_EQ(CFGetRetainCount(value), 2);
    CFHolder<CFStringRef> sameKey(MakeUTF8("k1"));
    EXPECT_EQ(CFDictionaryGetValue(d, sameKey), value);
    CFDictionaryAddValue(d, CFSTR("k1"), CFSTR("ignored"));
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("k1")), value);
    CFDictionaryReplaceValue(d, CFSTR("k2"), CFSTR("absent"));
    EXPECT_FALSE(CFDictionaryContainsKey(d, CFSTR("k2")));
    CFDictionaryAddValue(d, CFSTR("k2"), CFSTR("v2"));
    CFDictionaryReplaceValue(d, CFSTR("k1"), CFSTR("v1b"));
    EXPECT_EQ(CFGetRetainCount(value), 1);
    EXPECT_EQ(CFDictionaryGetCount(d), 2);
    const void* found = nullptr;
    EXPECT_TRUE(CFDictionaryGetValueIfPresent(d, CFSTR("k2"), &found));
    EXPECT_EQ(found, CFSTR("v2"));
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, CFSTR("k3"), &found));
    EXPECT_TRUE(CFDictionaryContainsValue(d, CFSTR("v1b")));

    const void* keys[2];
    const void* values[2];
    CFDictionaryGetKeysAndValues(d, keys, values);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CFDictionaryGetValue(d, keys[i]), values[i]);
    int count = 0;
    CFDictionaryApplyFunction(d, [](const void*, const void*, void* context) { ++*static_cast<int*>(context); },
                              &count);
    EXPECT_EQ(count, 2);
    CFDictionaryRemoveValue(d, CFSTR("k1"));
    EXPECT_EQ(CFDictionaryGetCount(d), 1);
    CFDictionaryRemoveAllValues(d);
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    CFRelease(value);
}

TEST(CFDictionary, CopyStringKeysAreCopied) {
    CFHolder<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks));
    CFHolder<CFMutableStringRef> key(CFStringCreateMutableCopy(nullptr, 0, CFSTR("name")));
    CFDictionarySetValue(d, key, kCFBooleanTrue);
    CFStringAppend(key, CFSTR("changed"));
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("name")), kCFBooleanTrue);
    EXPECT_EQ(CFGetRetainCount(key), 1);
}

TEST(CFDictionary, NumbersAsKeysAndEquality) {
    int one = 1;
    double oneReal = 1.0;
    CFHolder<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberIntType, &one));
    CFHolder<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberDoubleType, &oneReal));
    const void* keys[] = {a.get()};
    const void* values[] = {CFSTR("one")};
    CFHolder<CFDictionaryRef> d(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks));
    EXPECT_EQ(CFDictionaryGetValue(d, b), CFSTR("one"));
    CFHolder<CFMutableDictionaryRef> m(CFDictionaryCreateMutableCopy(nullptr, 0, d));
    EXPECT_TRUE(CFEqual(m, d));
    CFDictionarySetValue(m, b, CFSTR("uno"));
    EXPECT_FALSE(CFEqual(m, d));
}

TEST(CFData, CreateAppendReplace) {
    const UInt8 bytes[] = {1, 2, 3, 4};
    CFHolder<CFDataRef> data(CFDataCreate(nullptr, bytes, 4));
    EXPECT_EQ(CFDataGetLength(data), 4);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), bytes, 4), 0);
    CFHolder<CFMutableDataRef> m(CFDataCreateMutableCopy(nullptr, 0, data));
    CFDataAppendBytes(m, bytes, 2);
    EXPECT_EQ(CFDataGetLength(m), 6);
    const UInt8 nine[] = {9};
    CFDataReplaceBytes(m, CFRangeMake(1, 2), nine, 1);
    UInt8 out[5];
    CFDataGetBytes(m, CFRangeMake(0, 5), out);
    const UInt8 expected[] = {1, 9, 4, 1, 2};
    EXPECT_EQ(std::memcmp(out, expected, 5), 0);
    CFDataSetLength(m, 7);
    EXPECT_EQ(CFDataGetBytePtr(m)[6], 0);
    CFDataDeleteBytes(m, CFRangeMake(0, 6));
    EXPECT_EQ(CFDataGetLength(m), 1);
    CFHolder<CFDataRef> same(CFDataCreate(nullptr, bytes, 4));
    EXPECT_TRUE(CFEqual(same, data));
    EXPECT_EQ(CFHash(same), CFHash(data));

    UInt8* owned = static_cast<UInt8*>(malloc(3));
    std::memcpy(owned, "abc", 3);
    CFHolder<CFDataRef> wrapped(CFDataCreateWithBytesNoCopy(nullptr, owned, 3, kCFAllocatorDefault));
    EXPECT_EQ(CFDataGetBytePtr(wrapped), owned);
}
