#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

CFDataRef DataOf(const std::string& text) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

CFPropertyListRef Parse(const std::string& text, CFOptionFlags options = kCFPropertyListImmutable) {
    CFHolder<CFDataRef> data(DataOf(text));
    return CFPropertyListCreateWithData(nullptr, data, options, nullptr, nullptr);
}

std::string Wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

}  // namespace

TEST(CFPropertyList, ReadsEveryKind) {
    std::string text = Wrap(R"(<dict>
  <!-- a comment -->
  <key>name</key><string>Caf&#233; &amp; &lt;more&gt; <![CDATA[<raw>]]></string>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer>0x7fffffffffffffff</integer>
  <key>ratio</key><real>2.5</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>bytes</key><data>
    AAEC
    /w==
  </data>
  <key>when</key><date>2001-01-02T00:00:01Z</date>
  <key>list</key><array><string>a</string><array/><dict/></array>
  <key>empty</key><string/>
</dict>)");
    CFHolder<CFDictionaryRef> plist(static_cast<CFDictionaryRef>(Parse(text)));
    ASSERT_NE(plist.get(), nullptr);
    ASSERT_EQ(CFGetTypeID(plist), CFDictionaryGetTypeID());
    EXPECT_EQ(CFDictionaryGetCount(plist), 10);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFDictionaryGetValue(plist, CFSTR("name")))),
              "Caf\xC3\xA9 & <more> <raw>");
    SInt64 n = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(plist, CFSTR("count"))), kCFNumberSInt64Type, &n);
    EXPECT_EQ(n, -42);
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(plist, CFSTR("big"))), kCFNumberSInt64Type, &n);
    EXPECT_EQ(n, 0x7fffffffffffffffLL);
    double d = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(plist, CFSTR("ratio"))), kCFNumberDoubleType, &d);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(CFDictionaryGetValue(plist, CFSTR("on")), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(plist, CFSTR("off")), kCFBooleanFalse);
    CFDataRef bytes = static_cast<CFDataRef>(CFDictionaryGetValue(plist, CFSTR("bytes")));
    ASSERT_EQ(CFDataGetLength(bytes), 4);
    EXPECT_EQ(CFDataGetBytePtr(bytes)[3], 0xFF);
    CFDateRef when = static_cast<CFDateRef>(CFDictionaryGetValue(plist, CFSTR("when")));
    EXPECT_EQ(CFDateGetAbsoluteTime(when), 86401.0);
    CFArrayRef list = static_cast<CFArrayRef>(CFDictionaryGetValue(plist, CFSTR("list")));
    EXPECT_EQ(CFArrayGetCount(list), 3);
    EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFDictionaryGetValue(plist, CFSTR("empty")))), 0);
}

TEST(CFPropertyList, RoundTrip) {
    CFHolder<CFMutableDictionaryRef> root(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFHolder<CFStringRef> text(MakeUTF8("a < b & \xE2\x98\x83 \"quoted\" \x01\t"));
    CFDictionarySetValue(root, CFSTR("text"), text);
    long long big = -9000000000LL;
    CFHolder<CFNumberRef> integer(CFNumberCreate(nullptr, kCFNumberLongLongType, &big));
    CFDictionarySetValue(root, CFSTR("integer"), integer);
    double third = 1.0 / 3.0;
    CFHolder<CFNumberRef> real(CFNumberCreate(nullptr, kCFNumberDoubleType, &third));
    CFDictionarySetValue(root, CFSTR("real"), real);
    CFDictionarySetValue(root, CFSTR("nan"), kCFNumberNaN);
    CFDictionarySetValue(root, CFSTR("yes"), kCFBooleanTrue);
    UInt8 raw[100];
    for (int i = 0; i < 100; ++i)
        raw[i] = UInt8(i * 7);
    CFHolder<CFDataRef> data(CFDataCreate(nullptr, raw, 100));
    CFDictionarySetValue(root, CFSTR("data"), data);
    CFHolder<CFDateRef> date(CFDateCreate(nullptr, 123456789.0));
    CFDictionarySetValue(root, CFSTR("date"), date);
    const void* items[] = {CFSTR("one"), kCFBooleanFalse};
    CFHolder<CFArrayRef> array(CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks));
    CFDictionarySetValue(root, CFSTR("array"), array);
    CFHolder<CFDictionaryRef> emptyDict(
        CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(root, CFSTR("empty"), emptyDict);

    CFHolder<CFDataRef> xml(CFPropertyListCreateData(nullptr, root, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    ASSERT_NE(xml.get(), nullptr);
    std::string written(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)), size_t(CFDataGetLength(xml)));
    EXPECT_NE(written.find("<key>array</key>"), std::string::npos);
    EXPECT_LT(written.find("<key>array</key>"), written.find("<key>yes</key>"));  // keys sorted
    EXPECT_NE(written.find("a &lt; b &amp;"), std::string::npos);
    EXPECT_NE(written.find("&#1;"), std::string::npos);

    CFPropertyListFormat format = CFPropertyListFormat(0);
    CFHolder<CFPropertyListRef> back(CFPropertyListCreateWithData(nullptr, xml, 0, &format, nullptr));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
    EXPECT_TRUE(CFEqual(back, root));
    EXPECT_TRUE(CFPropertyListIsValid(root, kCFPropertyListXMLFormat_v1_0));

    CFHolder<CFDataRef> old(CFPropertyListCreateXMLData(nullptr, root));
    CFHolder<CFPropertyListRef> oldBack(CFPropertyListCreateFromXMLData(nullptr, old, kCFPropertyListImmutable, nullptr));
    EXPECT_TRUE(CFEqual(oldBack, root));
}

TEST(CFPropertyList, MutabilityOptions) {
    std::string text = Wrap("<dict><key>a</key><array><string>x</string></array></dict>");
    CFHolder<CFMutableDictionaryRef> mutableRoot(
        static_cast<CFMutableDictionaryRef>(const_cast<void*>(Parse(text, kCFPropertyListMutableContainers))));
    ASSERT_NE(mutableRoot.get(), nullptr);
    CFDictionarySetValue(mutableRoot, CFSTR("b"), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetCount(mutableRoot), 2);
    CFMutableArrayRef list = static_cast<CFMutableArrayRef>(const_cast<void*>(CFDictionaryGetValue(mutableRoot, CFSTR("a"))));
    CFArrayAppendValue(list, CFSTR("y"));
    EXPECT_EQ(CFArrayGetCount(list), 2);

    CFHolder<CFMutableDictionaryRef> immutableRoot(
        static_cast<CFMutableDictionaryRef>(const_cast<void*>(Parse(text, kCFPropertyListImmutable))));
    CFDictionarySetValue(immutableRoot, CFSTR("b"), kCFBooleanTrue);  // ignored on an immutable dictionary
    EXPECT_EQ(CFDictionaryGetCount(immutableRoot), 1);

    CFHolder<CFPropertyListRef> deep(CFPropertyListCreateDeepCopy(nullptr, mutableRoot, kCFPropertyListImmutable));
    EXPECT_TRUE(CFEqual(deep, mutableRoot));
}

TEST(CFPropertyList, MalformedInputGivesNull) {
    const std::string bad[] = {
        "",
        "not xml at all",
        Wrap("<dict><key>a</key></dict>"),
        Wrap("<dict><string>a</string><string>b</string></dict>"),
        Wrap("<array><string>unclosed</array>"),
        Wrap("<integer>12x</integer>"),
        Wrap("<integer>99999999999999999999</integer>"),
        Wrap("<integer></integer>"),
        Wrap("<real>1.5.2</real>"),
        Wrap("<data>!!!!</data>"),
        Wrap("<date>2001-13-01T00:00:00Z</date>"),
        Wrap("<string>&unknown;</string>"),
        Wrap("<string>a\x01" "b</string>"),
        Wrap("<string>&#xD800;</string>"),
        Wrap("<string>\xC3(</string>"),
        Wrap("<true>yes</true>"),
        Wrap("<mystery/>"),
        Wrap("<string>one</string><string>two</string>"),
        "<plist><string>a</string>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>a</string></plist>",
        Wrap("<string>a</string>") + "<trailing/>",
        Wrap("<!-- never closed <string>a</string>"),
    };
    for (const std::string& text : bad) {
        CFErrorRef error = nullptr;
        CFHolder<CFDataRef> data(DataOf(text));
        CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, &error);
        EXPECT_EQ(plist, nullptr) << text;
        if (plist)
            CFRelease(plist);
        ASSERT_NE(error, nullptr) << text;
        EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError);
        CFRelease(error);
    }
    CFStringRef errorString = nullptr;
    CFHolder<CFDataRef> data(DataOf("<plist>"));
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, data, 0, &errorString), nullptr);
    ASSERT_NE(errorString, nullptr);
    CFRelease(errorString);
}

TEST(CFPropertyList, DeepNestingIsRefused) {
    std::string open, close;
    for (int i = 0; i < 5000; ++i) {
        open += "<array>";
        close += "</array>";
    }
    EXPECT_EQ(Parse(Wrap(open + close)), nullptr);
    std::string shallow;
    for (int i = 0; i < 50; ++i)
        shallow += "<array>";
    for (int i = 0; i < 50; ++i)
        shallow += "</array>";
    CFHolder<CFPropertyListRef> fine(Parse(Wrap(shallow)));
    EXPECT_NE(fine.get(), nullptr);
}

TEST(CFPropertyList, ValuesThatAreNotPropertyListsAreNotWritten) {
    CFHolder<CFURLRef> url(CFURLCreateWithString(nullptr, CFSTR("file:///tmp"), nullptr));
    const void* items[] = {url.get()};
    CFHolder<CFArrayRef> array(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
    CFErrorRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateData(nullptr, array, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
    ASSERT_NE(error, nullptr);
    CFRelease(error);
    EXPECT_FALSE(CFPropertyListIsValid(array, kCFPropertyListXMLFormat_v1_0));
    EXPECT_EQ(CFPropertyListCreateData(nullptr, CFSTR("x"), kCFPropertyListBinaryFormat_v1_0, 0, nullptr), nullptr);
}
