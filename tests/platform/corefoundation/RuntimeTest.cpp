#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CFRuntime, RetainAndReleaseCount) {
    CFStringRef s = MakeUTF8("counted");
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFRuntime, RetainReleaseAcrossThreadsKeepsTheCount) {
    CFHolder<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
                CFRetain(array);
            for (int i = 0; i < kRounds / 2; ++i)
                CFRelease(array);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CFGetRetainCount(array), 1 + kThreads * kRounds / 2);
    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds / 2; ++i)
                CFRelease(array);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CFGetRetainCount(array), 1);
}

TEST(CFRuntime, LastReleaseFromAnotherThreadFreesOnce) {
    // Many objects shared by two threads, each thread dropping one reference.
    std::vector<CFStringRef> strings;
    for (int i = 0; i < 2000; ++i) {
        CFStringRef s = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("item %d"), i);
        CFRetain(s);
        strings.push_back(s);
    }
    auto drop = [&] {
        for (CFStringRef s : strings)
            CFRelease(s);
    };
    std::thread a(drop), b(drop);
    a.join();
    b.join();
    SUCCEED();  // the sanitizer builds catch a double free or a leak
}

TEST(CFRuntime, ConstantStringsAreSharedAndNeverFreed) {
    CFStringRef a = CFSTR("constant");
    CFStringRef b = CFSTR("constant");
    EXPECT_EQ(a, b);
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(CFStringGetLength(a), 8);
    EXPECT_GT(CFGetRetainCount(a), 1000);
    EXPECT_STREQ(CFStringGetCStringPtr(a, kCFStringEncodingASCII), "constant");
}

TEST(CFRuntime, TypeIdsEqualityHashAndDescription) {
    CFHolder<CFStringRef> a(MakeUTF8("same"));
    CFHolder<CFMutableStringRef> b(CFStringCreateMutableCopy(nullptr, 0, CFSTR("same")));
    EXPECT_EQ(CFGetTypeID(a), CFStringGetTypeID());
    EXPECT_EQ(CFGetTypeID(b), CFStringGetTypeID());
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_FALSE(CFEqual(a, CFSTR("other")));
    EXPECT_FALSE(CFEqual(a, kCFBooleanTrue));

    int one = 1;
    CFHolder<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberIntType, &one));
    CFHolder<CFStringRef> description(CFCopyDescription(n));
    EXPECT_EQ(Text(description), "1");
    CFHolder<CFStringRef> typeName(CFCopyTypeIDDescription(CFNumberGetTypeID()));
    EXPECT_EQ(Text(typeName), "CFNumber");
    EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
}
