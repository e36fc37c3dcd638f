/*
 * Tests the functions that work on length-prefixed strings, where one byte holds the length and at
 * most 255 characters follow. Source strings are built from C++ text, passed through a function
 * and read back as C++ text for comparison; where an overrun is possible, the target has marked
 * bytes behind it. Other tests cover memory helpers, conversions to and from C strings, escaping
 * into a limited buffer, and logging. Logging goes through one global sink pointer, which must be
 * null again when its test ends.
 */
#include "src/foundation/core/ULog.h"
#include "src/foundation/text/UStrings.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// A length-prefixed string followed by bytes that no function may touch.
struct GuardedPStr {
    // s takes up all 256 bytes of a full string and the guard follows directly, so the first byte
    // written past character 255 changes the guard.
    Str255 s;
    unsigned char guard[32];

    explicit GuardedPStr(const std::string& text = "") {
        std::memset(guard, 0xA5, sizeof guard);
        Set(text);
    }
    void Set(const std::string& text) {
        // The text may have at most 255 characters: the length byte holds the size modulo 256, and
        // the copy takes the whole text.
        s[0] = UInt8(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
    bool GuardIntact() const {
        for (unsigned char b : guard)
            if (b != 0xA5)
                return false;
        return true;
    }
};

struct PStr {
    Str255 s;
    explicit PStr(const std::string& text) {
        s[0] = UInt8(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
};

std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Joined, the two make 400 characters. After the 200 of the first, 55 of the second fit, which is
// where the 55 in the expected results comes from.
const std::string k200a(200, 'a');
const std::string k200b(200, 'b');

// A resource file holding 'STR#' 500 with one 200-character item, made
// current for the test's lifetime.
class StringListFile {
public:
    StringListFile() {
        // The process ID keeps test programs that run at the same time apart, and the unlink
        // removes a file left by an earlier process with the same ID.
        std::snprintf(fPath, sizeof fPath, "/tmp/kavor-pstring-%d.rsrc", int(getpid()));
        unlink(fPath);
        CreateResourceFileAtPath(fPath);
        OpenResourceFileAtPath(fPath, 3, &fRefNum);
        std::string item(200, 'b');
        // The block is 203 bytes: a 16-bit item count with the high byte first, one length byte,
        // then 200 characters.
        Handle list = NewHandle(Size(2 + 1 + item.size()));
        (*list)[0] = 0;
        (*list)[1] = 1;
        (*list)[2] = char(item.size());
        std::memcpy(*list + 3, item.data(), item.size());
        Str255 noName = {0};
        // From here the Resource Manager owns the handle, so it is not disposed of here; closing
        // the file releases it.
        AddResource(list, 'STR#', 500, noName);
    }
    ~StringListFile() {
        CloseResFile(fRefNum);
        unlink(fPath);
    }
    bool IsOpen() const { return fRefNum > 0; }

private:
    char fPath[64];
    // Stays -1 until a file has been opened, which is how IsOpen tells success from failure.
    short fRefNum = -1;
};

} // namespace

struct AppendCase {
    const char* name;
    // An array parameter is passed as a pointer, so the function changes the caller's string and
    // not a copy.
    std::function<void(Str255)> append;
};

// Every function that lengthens a string stops at 255 characters.
TEST(PString, EveryAppendingFunctionStopsAt255Characters) {
    const PStr b(k200b);
    const AppendCase cases[] = {
        {"PStrCat", [&](Str255 s) { PStrCat(s, b.s); }},
        {"ConcatPStrings", [&](Str255 s) { ConcatPStrings(s, b.s); }},
        {"TCLpstrcat", [&](Str255 s) { TCLpstrcat(s, b.s); }},
        {"TCLpstrncat 300", [&](Str255 s) { TCLpstrncat(s, b.s, 300); }},
        {"PPlugParams", [&](Str255 s) {
             // The added ^0 brings the string to 202 characters. Replacing it frees those two
             // places again, so the parameter starts at character 201 and 55 of its characters
             // fit, as in the other cases.
             PAddChar(s, '^');
             PAddChar(s, '0');
             PPlugParams(s, b.s, nullptr, nullptr, nullptr);
         }},
        {"PAddChar x60", [&](Str255 s) {
             // 55 of the 60 characters fit; the last five calls must leave the string alone.
             for (int i = 0; i < 60; ++i)
                 PAddChar(s, 'b');
         }},
    };
    for (const AppendCase& c : cases) {
        GuardedPStr g(k200a);
        c.append(g.s);
        EXPECT_EQ(g.Text(), k200a + std::string(55, 'b')) << c.name;
        EXPECT_TRUE(g.GuardIntact()) << c.name;
    }
}

TEST(PString, FullStringsTakeNothingMore) {
    const std::string full(255, 'x');
    const std::function<void(Str255)> cases[] = {
        [](Str255 s) { PAddChar(s, 'c'); },
        [](Str255 s) { PAddBlank(s); },
        [](Str255 s) { PAddNum(s, -1234567); },
        [](Str255 s) { PStrCat(s, PStr("more").s); },
    };
    for (const auto& append : cases) {
        GuardedPStr g(full);
        append(g.s);
        EXPECT_EQ(g.Text(), full);
        EXPECT_TRUE(g.GuardIntact());
    }
}

TEST(PString, CopiesFromLongCStringsStopAt255Characters) {
    std::string longText(300, 'c');
    GuardedPStr g;
    TCLctopstrcpy(g.s, longText.c_str());
    EXPECT_EQ(g.Text(), std::string(255, 'c'));
    EXPECT_TRUE(g.GuardIntact());

    // CStrToPStr takes a writable buffer, so it gets a copy and longText stays as it is.
    std::string inPlace = longText;
    StringPtr p = CStrToPStr(inPlace.data());
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(Text(p), std::string(255, 'c'));

    // The old text of 200 characters shows that a copy replaces and does not append. The limit of
    // 300 is beyond the source, whose own length of 200 decides.
    GuardedPStr n(k200a);
    PStrNCopy(PStr(k200b).s, n.s, 300);
    EXPECT_EQ(n.Text(), k200b);
    EXPECT_TRUE(n.GuardIntact());
}

TEST(PString, TCLpstrncatHonoursItsLimit) {
    PStr s("abc");
    // The limit is the length of the result, not the number of characters to add: "abc" with limit
    // 5 takes two more.
    TCLpstrncat(s.s, PStr("defgh").s, 5);
    EXPECT_EQ(Text(s.s), "abcde");
    TCLpstrncat(s.s, PStr("xyz").s, 3); // already longer than the limit
    EXPECT_EQ(Text(s.s), "abcde");
    TCLpstrncat(s.s, PStr("xyz").s, -1);
    EXPECT_EQ(Text(s.s), "abcde");
}

TEST(PString, PAddIndStringAppendsTheListItemAndStopsAt255) {
    StringListFile file;
    ASSERT_TRUE(file.IsOpen());
    GuardedPStr g(k200a);
    PAddIndString(g.s, 500, 1);
    EXPECT_EQ(g.Text(), k200a + std::string(55, 'b'));
    EXPECT_TRUE(g.GuardIntact());

    GuardedPStr missing("x");
    // The list has one item, so asking for the second adds nothing.
    PAddIndString(missing.s, 500, 2);
    EXPECT_EQ(missing.Text(), "x");
}

TEST(PString, PAddNumWritesDecimal) {
    PStr s("n=");
    PAddNum(s.s, -42);
    EXPECT_EQ(Text(s.s), "n=-42");
    PAddBlank(s.s);
    PAddNum(s.s, 0);
    EXPECT_EQ(Text(s.s), "n=-42 0");
}

TEST(PString, PStrNCopyCutsAtNAndMayCopyOntoItself) {
    PStr src("0123456789abcdef");
    Str255 dst;
    PStrNCopy(src.s, dst, 10);
    EXPECT_EQ(Text(dst), "0123456789");
    PStrNCopy(src.s, dst, 16);
    EXPECT_EQ(Text(dst), "0123456789abcdef");
    PStrNCopy(src.s, dst, 100);
    EXPECT_EQ(Text(dst), "0123456789abcdef");
    // A negative count is treated as 0 and gives an empty string.
    PStrNCopy(src.s, dst, -3);
    EXPECT_EQ(Text(dst), "");
    // Source and target are the same string here, so the length must be cut without spoiling the
    // characters still to be read.
    PStrNCopy(src.s, src.s, 4);
    EXPECT_EQ(Text(src.s), "0123");
}

// The Roman script has no two-byte characters, so PStrNCopy never shortens a
// cut; the walk that would find one is checked here over a two-byte table.
TEST(PString, ByteTypeWalkFindsSecondBytesOfTwoByteCharacters) {
    // A 1 in the table marks a byte that starts a two-byte character, here 0x81 to 0x9F.
    char table[256] = {0};
    for (int b = 0x81; b <= 0x9F; ++b)
        table[b] = 1;
    // The letters fill offsets 0 to 8, the pair 0x82 0xA0 sits at 9 and 10, x and y at 11 and 12,
    // and three bytes 0x82 at 13 to 15. Byte value alone cannot decide the last three: 13 starts a
    // pair, 14 completes it, so 15 starts the next one.
    const char* text = "abcdefghi\x82\xA0xy\x82\x82\x82";
    struct Case {
        short offset;
        short type;
    };
    const Case cases[] = {
        {-1, kSingleByteType}, {0, kSingleByteType},  {8, kSingleByteType}, {9, kFirstByteType},
        {10, kSecondByteType}, {11, kSingleByteType}, {13, kFirstByteType},  {14, kSecondByteType},
        {15, kFirstByteType},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharacterByteTypeInTable(table, text, c.offset), c.type) << c.offset;

    // Roman: every byte stands alone.
    EXPECT_EQ(InterruptSafeCharacterByteType(text, 10, -2), kSingleByteType);
    EXPECT_EQ(InterruptSafeCharacterByteType(text, -5, 0), kSingleByteType);
}

TEST(PString, StripLeadingBlanksKeepsTheLastCharacter) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Text made of nothing but blanks keeps one of them, and blanks after the first other
    // character are left alone.
    const Case cases[] = {{"   ", " "}, {"  ab", "ab"}, {"", ""}, {"a b", "a b"}, {" ", " "}};
    for (const Case& c : cases) {
        Str255 dst;
        PStrStripLeadingBlanks(PStr(c.in).s, dst);
        EXPECT_EQ(Text(dst), c.out) << '"' << c.in << '"';
    }
    PStr same("  xy");
    PStrStripLeadingBlanks(same.s, same.s);
    EXPECT_EQ(Text(same.s), "xy");
}

TEST(PString, PlugParamsReplacesOnlyCaretZeroToThree) {
    struct Case {
        const char* text;
        const char* out;
    };
    // A caret that does not form one of the four parameters stays as text. In "^^0" the first
    // caret uses up the second, so the 0 is not read as a parameter number.
    const Case cases[] = {
        {"File ^0 on ^1^", "File a on b^"},
        {"^9", "^9"},
        {"^2^3", "cd"},
        {"^^0", "^^0"},
        {"^", "^"},
        {"no params", "no params"},
    };
    PStr p0("a"), p1("b"), p2("c"), p3("d");
    for (const Case& c : cases) {
        PStr s(c.text);
        PPlugParams(s.s, p0.s, p1.s, p2.s, p3.s);
        EXPECT_EQ(Text(s.s), c.out) << c.text;
    }
    PStr s("[^0][^1]");
    // A null parameter counts as empty text: the ^0 disappears and nothing takes its place.
    PPlugParams(s.s, nullptr, p1.s, nullptr, nullptr);
    EXPECT_EQ(Text(s.s), "[][b]");
}

TEST(PString, ExtractSuffixLooksAtTheLastSixCharacters) {
    struct Case {
        const char* name;
        const char* rest;
        const char* suffix;
    };
    // ".backup" has seven characters, so its period lies outside the last six and the name stays
    // whole. With several periods the last one counts, and the suffix includes it, even when
    // nothing follows.
    const Case cases[] = {
        {"track.aiff", "track", ".aiff"},
        {"archive.backup", "archive.backup", ""},
        {"song.tar.gz", "song.tar", ".gz"},
        {"noext", "noext", ""},
        {"a.b", "a", ".b"},
        {"dot.", "dot", "."},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        PStr name(c.name);
        Str255 suffix;
        StringPtr result = PStrExtractSuffix(name.s, suffix);
        // The name is shortened in place and the same pointer comes back.
        EXPECT_EQ(result, name.s);
        EXPECT_EQ(Text(name.s), c.rest) << c.name;
        EXPECT_EQ(Text(suffix), c.suffix) << c.name;
    }
}

TEST(PString, ComparisonsAndSearch) {
    EXPECT_TRUE(PStrEqual(PStr("abc").s, PStr("abc").s));
    EXPECT_FALSE(PStrEqual(PStr("abc").s, PStr("abC").s));
    EXPECT_FALSE(PStrEqual(PStr("abc").s, PStr("abcd").s));
    EXPECT_TRUE(PStrNEqual(PStr("abcx").s, PStr("abcy").s, 3));
    // Equal strings still do not match over three characters when they have just two.
    EXPECT_FALSE(PStrNEqual(PStr("ab").s, PStr("ab").s, 3));
    EXPECT_TRUE(PStrContains(PStr("hello").s, PStr("").s));
    EXPECT_TRUE(PStrContains(PStr("hello").s, PStr("llo").s));
    EXPECT_FALSE(PStrContains(PStr("hello").s, PStr("lol").s));
    EXPECT_FALSE(PStrContains(PStr("he").s, PStr("hello").s));
    EXPECT_TRUE(PMemEqual("abc", "abd", 2));
    EXPECT_FALSE(EqualMem("abc", "abd", 3));
    // Comparing no bytes at all counts as equal, whatever the pointers lead to.
    EXPECT_TRUE(PMemEqual("a", "b", 0));
}

TEST(PString, CopiesAndConversions) {
    Str255 dst;
    PStrCopy(PStr("one").s, dst);
    EXPECT_EQ(Text(dst), "one");
    CopyPString(PStr("two").s, dst);
    EXPECT_EQ(Text(dst), "two");
    TCLpstrcpy(dst, PStr("three").s);
    EXPECT_EQ(Text(dst), "three");

    // Room for 255 characters and the terminator, the longest result possible.
    char c[256];
    TCLptocstrcpy(c, PStr("four").s);
    EXPECT_STREQ(c, "four");
    TCLctopstrcpy(dst, nullptr);
    EXPECT_EQ(dst[0], 0);

    PStr inPlace("five");
    EXPECT_STREQ(PStrToCStr(inPlace.s), "five");
    EXPECT_EQ(PStrToCStr(nullptr), nullptr);
    EXPECT_EQ(CStrToPStr(nullptr), nullptr);

    char lower[] = "MiXeD 123 Z";
    // The count stops the change after "MiXeD", so the Z further on stays a capital.
    PLowerText(lower, 5);
    EXPECT_STREQ(lower, "mixed 123 Z");

    char cleared[4] = {1, 2, 3, 4};
    ClearMem(cleared, 3);
    EXPECT_EQ(cleared[2], 0);
    EXPECT_EQ(cleared[3], 4);
    ClearMem(cleared, -1);
}

TEST(PString, CStrLengthCountsAtMost255) {
    std::string longText(300, 'x');
    EXPECT_EQ(CStrLength(longText.c_str()), 255);
    EXPECT_EQ(CStrLength("abc"), 3);
    EXPECT_EQ(CStrLength(""), 0);
    EXPECT_EQ(CStrLength(nullptr), 0);
}

TEST(PString, PStr2DoubleReadsADecimalNumber) {
    EXPECT_DOUBLE_EQ(PStr2Double(PStr("44100.5").s), 44100.5);
    EXPECT_DOUBLE_EQ(PStr2Double(PStr(" -2").s), -2.0);
    // Text that does not begin with a number gives 0, as does an empty string; a leading blank is
    // skipped.
    EXPECT_DOUBLE_EQ(PStr2Double(PStr("abc").s), 0.0);
    EXPECT_DOUBLE_EQ(PStr2Double(PStr("").s), 0.0);
}

TEST(PString, CStrEscapeEscapesQuotesAndBackslashesWithinCapacity) {
    struct Case {
        const char* src;
        size_t capacity;
        const char* out;
    };
    // The capacity includes the terminator. With 4, "ab" leaves one place, too few for the escaped
    // quote, so the copy ends there and the c behind it is not taken either. With 5 the pair fits
    // and the c is dropped.
    const Case cases[] = {
        {"say \"hi\"", 64, "say \\\"hi\\\""},
        {"a\\b", 64, "a\\\\b"},
        {"plain", 64, "plain"},
        {"plain", 4, "pla"},
        {"ab\"c", 4, "ab"}, // the escaped pair does not fit whole
        {"ab\"c", 5, "ab\\\""},
        {"ab\\", 4, "ab"}, // never a lone backslash at the end
        {"x", 1, ""},
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        char dst[80];
        // The filler makes a write past the capacity visible in the loop below.
        std::memset(dst, '#', sizeof dst);
        EXPECT_EQ(CStrEscape(dst, c.capacity, c.src), dst);
        EXPECT_STREQ(dst, c.out) << (c.src ? c.src : "(null)") << " in " << c.capacity;
        for (size_t i = c.capacity; i < sizeof dst; ++i)
            ASSERT_EQ(dst[i], '#') << "written past the capacity";
    }
    EXPECT_EQ(CStrEscape(nullptr, 8, "x"), nullptr);

    const char* twoQuotes = "\"quoted\"";
    char dst[32];
    CStrEscape(dst, sizeof dst, twoQuotes);
    // Two characters need escaping, and either one adds a backslash.
    EXPECT_EQ(std::strlen(dst), std::strlen(twoQuotes) + 2);
}

namespace {

class RecordingSink : public ULogSink {
public:
    void LogString(ConstStr255Param s, unsigned char flag) override {
        log += Text(s);
        lastFlag = flag;
    }
    void FlushLine() override { log += '\n'; }
    std::string log;
    // Starts at a value that the test does not log, so the final 2 must have come from a call.
    unsigned char lastFlag = 0xFF;
};

} // namespace

TEST(PString, LogPassesToTheSinkOnlyWhenOneIsInstalled) {
    ASSERT_EQ(ULog::cLog, nullptr);
    EXPECT_FALSE(ULog::IsLogging());
    // With no sink installed these calls must do nothing; "lost" does not turn up in the log
    // later.
    ULog::LogString(PStr("lost").s, 1);
    ULog::FlushLine();

    RecordingSink sink;
    ULog::cLog = &sink;
    EXPECT_TRUE(ULog::IsLogging());
    ULog::LogString(PStr("a").s, 1);
    ULog::LogBlank();
    ULog::LogString(PStr("b").s, 2);
    ULog::FlushLine();
    // The pointer refers to a local object, so it has to be cleared before sink goes out of scope.
    ULog::cLog = nullptr;
    EXPECT_EQ(sink.log, "a b\n");
    EXPECT_EQ(sink.lastFlag, 2);
}
