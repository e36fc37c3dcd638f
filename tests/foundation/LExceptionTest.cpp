/*
 * Tests how failures turn into exceptions and how memory requests behave when the heap runs out.
 * Error codes pass through the Fail functions into an LException, whose message comes from string
 * resources picked by a message number, with the code's own text as the fallback. The allocation
 * tests build an application with a memory reserve, then make large requests fail to see which of
 * them may spend it. The failure threshold and the current application are shared by the whole
 * process, so the tests set them through objects that end with their scope.
 */
#include "src/foundation/core/LException.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CApplication.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string UTF8Of(const TCFString& s) {
    char text[1024];
    return s.UTF8(sizeof text - 1, text);
}

// Runs f, which must throw an LException, and answers it.
template <typename F> LException Caught(F f) {
    try {
        f();
    } catch (const LException& e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "not an LException";
        return LException(0);
    }
    // Reached when f returns normally. The failure is recorded without stopping the test, and the
    // exception with code 0 gives the caller something to go on with.
    ADD_FAILURE() << "nothing thrown";
    return LException(0);
}

// The using declaration republishes InitMemory as public, so that a test can choose the reserve
// and its two floors itself.
class TestApplication : public CApplication {
public:
    using CApplication::InitMemory;
};

// Allocations of this size or more fail as on an exhausted heap.
class StExhaustedHeap {
public:
    // The threshold is global. Create this object after InitMemory, or the reserve of 102400 bytes
    // would itself count as a request that must fail; being declared later, it also ends before
    // the application does.
    explicit StExhaustedHeap(Size minSize) { SetAllocationFailureThreshold(minSize); }
    ~StExhaustedHeap() { SetAllocationFailureThreshold(0); }
};

TEST(LException, CarriesCodeAndMessage) {
    LException e = Caught([] { LException::Throw('nilP', TCFString("no object", kCFStringEncodingASCII)); });
    EXPECT_EQ(e.GetErrorCode(), SInt32('nilP'));
    EXPECT_EQ(UTF8Of(e.GetMessage()), "no object");
    EXPECT_STREQ(e.what(), "no object");

    // The first byte holds the length and the text starts at the second, with no terminator to
    // rely on.
    const unsigned char* p = e.GetErrorString();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), p[0]), "no object");

    // The answer is the very string the exception holds, but with a reference that belongs to the
    // caller, hence the CFRelease.
    CFStringRef message = e.GetErrorCFString();
    EXPECT_EQ(message, e.GetMessage().StringRef());
    CFRelease(message);

    // what() has already been called once, so this also shows that its text follows a later change
    // of the message.
    e.SetErrorCode(-43);
    e.SetErrorString(TCFString("other", kCFStringEncodingASCII));
    EXPECT_EQ(e.GetErrorCode(), -43);
    EXPECT_EQ(UTF8Of(e.GetMessage()), "other");
    EXPECT_STREQ(e.what(), "other");

    LException plain = Caught([] { LException::Throw(-39); });
    EXPECT_TRUE(plain.GetMessage().IsEmpty());
    // Without a message, what() falls back to the code as text, while the message and the
    // length-prefixed string stay empty.
    EXPECT_STREQ(plain.what(), "error -39");
    EXPECT_EQ(plain.GetErrorString()[0], 0);
}

TEST(LException, ErrorStringIsCutTo255Characters) {
    std::string longText(300, 'x');
    LException e(-1, TCFString(longText.c_str(), kCFStringEncodingASCII));
    const unsigned char* p = e.GetErrorString();
    // Too long for a length-prefixed string: cut, never the stand-in text of
    // a failed conversion.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), p[0]), longText.substr(0, 255));
    // The limit of 255 belongs to the length-prefixed form; what() still gives all 300 characters.
    EXPECT_EQ(e.what(), longText);
}

// Whoever catches a std::exception reads the message, whatever its script.
TEST(LException, WhatIsTheMessageInUTF8) {
    const char* texts[] = {"Le fichier « café » est illisible", "ファイルを読めません", "\xF0\x9F\x92\xBF disc"};
    for (const char* text : texts) {
        LException e(-36, TCFString(text, kCFStringEncodingUTF8));
        EXPECT_STREQ(e.what(), text);
        const std::exception& plain = e;
        EXPECT_STREQ(plain.what(), text);
    }
}

TEST(LException, CopiesShareTheMessage) {
    TCFString message("shared", kCFStringEncodingASCII);
    // Counts are compared with this starting value, since Core Foundation promises no particular
    // number. The original and its copy add one reference apiece, hence base + 2, and both are
    // given back at the end of the block.
    CFIndex base = CFGetRetainCount(message.StringRef());
    {
        LException original(-1, message);
        LException copy(original);
        EXPECT_EQ(copy.GetMessage().StringRef(), message.StringRef());
        EXPECT_EQ(CFGetRetainCount(message.StringRef()), base + 2);
    }
    EXPECT_EQ(CFGetRetainCount(message.StringRef()), base);
}

TEST(FailFamily, RaisesOnlyOnFailureAndKeepsThirtyTwoBitCodes) {
    EXPECT_EQ(FailOSErr(0), 0);
    LException e = Caught([] { FailOSErr(-43); });
    EXPECT_EQ(e.GetErrorCode(), -43);
    EXPECT_TRUE(e.GetMessage().IsEmpty());

    // A status whose low 16 bits are 0 is still a failure.
    EXPECT_EQ(Caught([] { FailOSErr(0x10000); }).GetErrorCode(), 0x10000);
    // -72000 does not fit in 16 bits either: cut to a short it would arrive as -6464.
    EXPECT_EQ(Caught([] { FailOSErr(-72000); }).GetErrorCode(), -72000);
    EXPECT_EQ(Caught([] { Fail(-34); }).GetErrorCode(), -34);
    EXPECT_EQ(Caught([] { FailEvent(); }).GetErrorCode(), -1708);
    EXPECT_EQ(Caught([] { Failure(-39, 0); }).GetErrorCode(), -39);
}

TEST(FailFamily, NilPointersAndHandles) {
    int value = 0;
    // A good pointer is handed back, so the check can be wrapped around the expression that
    // produces it.
    EXPECT_EQ(FailNIL(&value), &value);
    EXPECT_EQ(Caught([] { FailNIL(static_cast<void*>(nullptr)); }).GetErrorCode(), -108);
    // An allocation failure is an LException, never a bare integer.
    EXPECT_THROW(FailNIL(static_cast<char*>(nullptr)), LException);

    TempResourceFile resources;
    resources.AddPascal('STR ', 128, "here");
    Handle found = GetResource('STR ', 128);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(FailNILRes(found), found);
    // ResError() is still noErr here, so the nil handle gets the default code -192. Further down a
    // pending Resource Manager error takes its place.
    EXPECT_EQ(Caught([] { FailNILRes(static_cast<Handle>(nullptr)); }).GetErrorCode(), -192);

    UseResFile(12345); // not a file: the Resource Manager's own error wins
    OSErr err = ResError();
    ASSERT_NE(err, noErr);
    EXPECT_EQ(Caught([] { FailNILRes(static_cast<Handle>(nullptr)); }).GetErrorCode(), err);
    EXPECT_EQ(Caught([] { FailResError(); }).GetErrorCode(), err);
    UseResFile(resources.RefNum());

    // The order matters: no memory error is pending yet, then disposing of a null handle sets
    // nilHandleErr, which the next check has to raise.
    EXPECT_NO_THROW(FailMemError());
    DisposeHandle(nullptr);
    EXPECT_EQ(Caught([] { FailMemError(); }).GetErrorCode(), nilHandleErr);
}

TEST(GetErrorMsgText, ListArithmeticAndTheCodeText) {
    TempResourceFile resources;
    // The high 16 bits of a message number choose the list and the low 16 bits the item. (3 << 16)
    // | 5 leads to list 1027, item 5, and a plain 7 to list 131, item 7.
    resources.AddStringList(131, {"m1", "m2", "m3", "m4", "m5", "m6", "list 131 item 7"});
    resources.AddStringList(1027, {"a", "b", "c", "d", "list 1027 item 5"});
    resources.AddPascal('Estr', -39, "end of file");
    // The low half of 'nilP' is 0x6C50, or 27728. Text is planted under that ID, so a lookup that
    // cut the code to 16 bits would find it instead of giving the expected empty string.
    resources.AddPascal('Estr', short(SInt32('nilP') & 0xFFFF), "wrongly cut code");

    struct Case {
        SInt32 code;
        long msgID;
        const char* expected;
    };
    const Case cases[] = {
        {-39, (3L << 16) | 5, "list 1027 item 5"},
        {-39, 7, "list 131 item 7"},
        {-39, 3L << 16, "end of file"},            // no item: the code's text
        {-39, 99, "end of file"},                  // missing item: the code's text
        {0, 5, ""},                                // code 0 has no message
        {-40, 0, ""},                              // no 'Estr' for it
        {SInt32('nilP'), 0, ""},                   // beyond 16 bits: no 'Estr' read
        {-39, (3L << 16) | 0xFFFF, "end of file"}, // negative item
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTF8Of(GetErrorMsgText(c.code, c.msgID)), c.expected) << c.code << " " << c.msgID;

    EXPECT_EQ(UTF8Of(Caught([] { Failure(-39, (3L << 16) | 5); }).GetMessage()), "list 1027 item 5");
    EXPECT_EQ(UTF8Of(Caught([] { Failure(-39, 7); }).GetMessage()), "list 131 item 7");
    EXPECT_EQ(UTF8Of(Caught([] { Failure(-39, 3L << 16); }).GetMessage()), "end of file");
    LException event = Caught([] { FailEventMsg(7); });
    EXPECT_EQ(event.GetErrorCode(), -1708);
    EXPECT_EQ(UTF8Of(event.GetMessage()), "list 131 item 7");
}

TEST(Allocation, WithoutAnApplicationNothingChanges) {
    ASSERT_EQ(gApplication, nullptr);
    // With no application to hold the setting, the answer is true whatever is passed in.
    EXPECT_TRUE(SetAllocation(true));
    EXPECT_TRUE(SetAllocation(false));
    Handle h = NewHandleCanFail(16);
    EXPECT_NE(h, nullptr);
    _TCLForgetHandle(&h);
    EXPECT_EQ(h, nullptr);
}

TEST(Allocation, SettingsNestAndAreRestored) {
    TestApplication app;
    // SetAllocation answers the setting it replaces: false at first, and true when it is switched
    // off further down.
    EXPECT_FALSE(SetAllocation(true));
    EXPECT_TRUE(app.MayFail());
    {
        // Both scopes start with the setting already true, so leaving them must bring back true. A
        // destructor that simply switched it off would fail the check after the block.
        StAllocCanFail outer;
        StAllocCanFail inner;
        EXPECT_TRUE(app.MayFail());
    }
    EXPECT_TRUE(app.MayFail());
    EXPECT_TRUE(SetAllocation(false));
    {
        StAllocCanFail scope;
        EXPECT_TRUE(app.MayFail());
    }
    EXPECT_FALSE(app.MayFail());
}

TEST(Allocation, CanFailRequestsSpareTheReserveBelowItsFloor) {
    TestApplication app;
    // Both floors equal the whole reserve, so spending a single byte would go below them and a
    // request that may fail has to return nil instead.
    app.InitMemory(102400, 102400, 102400);
    StExhaustedHeap heap(50000);

    EXPECT_EQ(NewHandleCanFail(60000), nullptr);
    EXPECT_EQ(app.ReserveSize(), 102400);
    EXPECT_FALSE(app.ReserveUsed());
    EXPECT_FALSE(app.MayFail()); // put back

    Handle h = NewHandle(10);
    ASSERT_NE(h, nullptr);
    ResizeHandleCanFail(h, 70000);
    EXPECT_EQ(MemError(), memFullErr);
    // A failed resize leaves the block as it was, still 10 bytes.
    EXPECT_EQ(GetHandleSize(h), 10);
    DisposeHandle(h);
    EXPECT_EQ(app.ReserveSize(), 102400);
}

TEST(Allocation, CanFailRequestsUseTheReserveAboveItsFloor) {
    struct Case {
        bool critical;
        long reserveAfter;
    };
    // Credit limit 20000, critical balance 50000: a 60000-byte request may
    // take the reserve down to 42400 unless an operation is critical.
    const Case cases[] = {{false, 42400}, {true, 102400}};
    for (const Case& c : cases) {
        TestApplication app;
        app.InitMemory(102400, 20000, 50000);
        app.SetCriticalOperation(c.critical);
        StExhaustedHeap heap(50000);
        EXPECT_EQ(NewHandleCanFail(60000), nullptr);
        EXPECT_EQ(app.ReserveSize(), c.reserveAfter) << "critical " << c.critical;
        EXPECT_EQ(app.ReserveUsed(), !c.critical);
    }
}

TEST(Allocation, OrdinaryRequestsSpendTheReserveThenRaiseOutOfMemory) {
    TestApplication app;
    app.InitMemory(102400, 102400, 102400);
    // Set to a value other than 0, so that the check at the end proves the failing request cleared
    // it.
    gSleepTime = 30;
    StExhaustedHeap heap(50000);

    // Pointers, so that nothing is half-made when the grow zone raises.
    LException e = Caught([] { NewPtr(60000); });
    EXPECT_EQ(e.GetErrorCode(), -108);
    // The floors of 102400 do not hold back an ordinary request: it takes its 60000 bytes and
    // raises -108 when the allocation still fails.
    EXPECT_EQ(app.ReserveSize(), 42400);
    EXPECT_TRUE(app.ReserveUsed());
    EXPECT_EQ(gSleepTime, 0);
}

TEST(Release, ForgetFunctionsClearTheVariable) {
    Handle h = NewHandle(8);
    _TCLForgetHandle(&h);
    EXPECT_EQ(h, nullptr);
    // The first call set the variable to nil, which is what makes a second release harmless.
    _TCLForgetHandle(&h); // null: nothing

    Ptr p = NewPtr(8);
    _TCLForgetPtr(&p);
    EXPECT_EQ(p, nullptr);
    _TCLForgetPtr(&p);

    TempResourceFile resources;
    resources.AddPascal('STR ', 700, "text");
    Handle r = GetResource('STR ', 700);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(HomeResFile(r), 1);
    _TCLForgetResource(&r);
    EXPECT_EQ(r, nullptr);
    _TCLForgetResource(&r);
}

} // namespace
