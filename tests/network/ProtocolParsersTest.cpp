// What the network service reads from a peer: frames (lines and packs, with
// their limits and short or lying lengths), item lists (lengths that overrun,
// items too long to write, look-ups), strict Base64 and the answer's digits.
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/CSizzlevoireFrameReader.h"
#include "src/network/protocol/USizzlevoirePasswords.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Thrown by the source below when the bytes run out, so a test can tell the connection's end from
// other errors.
constexpr SInt32 kEnded = -42883;

// The bytes of a string, then the end of the connection.
class StringSource : public CSizzlevoireFrameReader::Source {
public:
    explicit StringSource(std::string bytes) : fBytes(std::move(bytes)) {}
    // Gives the whole size or nothing: a negative size or one beyond the remaining bytes throws
    // before anything is copied or the position moves.
    void ReadExactly(void* into, long size) override {
        if (size < 0 || fAt + size_t(size) > fBytes.size()) LException::Throw(kEnded);
        std::memcpy(into, fBytes.data() + fAt, size_t(size));
        fAt += size_t(size);
    }
    // Shows whether the reader took bytes that belong to the next frame.
    size_t Left() const { return fBytes.size() - fAt; }

private:
    std::string fBytes;
    size_t fAt = 0;
};

// The outcome of one read. After an error the payload is empty, because it is filled in only once
// the reader has returned.
struct Frame {
    std::string line;
    SInt32 type = 0;
    long length = 0;
    std::vector<UInt8> payload;
    SInt32 error = 0;
};

Frame Read(StringSource& source) {
    Frame frame;
    // The reader gets a bare pointer without a size, so the buffer must have room for the longest
    // payload.
    std::vector<UInt8> buffer(CSizzlevoireFrameReader::kLongestPayload);
    try {
        CSizzlevoireFrameReader::ReadFrame(source, frame.line, buffer.data(), frame.type, frame.length);
        frame.payload.assign(buffer.begin(), buffer.begin() + frame.length);
    } catch (const LException& e) {
        frame.error = e.GetErrorCode();
    }
    return frame;
}

// Builds a pack: the mark 0xFF, the type, then the length less one in two bytes, high byte first.
// One byte gives 0 and 65536 bytes give 0xFFFF. The payload must not be empty, since 0 less one
// would also be written as 0xFFFF.
std::string Pack(UInt8 type, const std::string& payload) {
    size_t less = payload.size() - 1;
    return std::string{char(0xFF), char(type), char(less >> 8), char(less & 0xFF)} + payload;
}

TEST(FrameReader, LinesEndAtLineFeedOrNulAndTheFirstByteIsAlwaysText) {
    // The first byte only tells a pack from a line, so a line feed or NUL there does not end the
    // line. The byte that does end it is used up but not returned: after "NOP\nX" just the X is
    // left.
    struct Case {
        const char* what;
        std::string bytes;
        std::string line;
        size_t left;
    } cases[] = {
        {"a line", "NOP\nX", "NOP", 1},
        {"a NUL ends it too", std::string("AB\0C\n", 5), "AB", 2},
        {"a first line feed is text", "\nX\n", "\nX", 0},
        {"a first NUL is text", std::string("\0X\n", 3), std::string("\0X", 2), 0},
        {"a carriage return stays", "A\rB\n", "A\rB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringSource source(c.bytes);
        Frame frame = Read(source);
        EXPECT_EQ(frame.error, 0);
        EXPECT_EQ(frame.line, c.line);
        EXPECT_EQ(frame.type, CSizzlevoireFrameReader::kLineType);
        EXPECT_EQ(frame.length, 0);
        EXPECT_EQ(source.Left(), c.left);
    }
}

TEST(FrameReader, ALineStopsAt65535BytesAndTheRestIsTheNextFrame) {
    const long longest = CSizzlevoireFrameReader::kLongestLine;
    // 65534 letters and the line feed make 65535 bytes, so the end is still found within the
    // limit.
    StringSource exact(std::string(size_t(longest - 1), 'A') + "\n");
    EXPECT_EQ(Read(exact).line.size(), size_t(longest - 1));
    EXPECT_EQ(exact.Left(), 0u);

    // There are 65545 letters before the line feed. The first frame ends at 65535 without having
    // seen one, and the other ten form a line of their own.
    StringSource endless(std::string(size_t(longest) + 10, 'B') + "\n");
    Frame first = Read(endless);
    EXPECT_EQ(first.line.size(), size_t(longest));
    EXPECT_EQ(Read(endless).line, std::string(10, 'B'));
}

TEST(FrameReader, PacksCarryTheirTypeAndOneTo65536Bytes) {
    struct Case {
        const char* what;
        UInt8 type;
        std::string payload;
    } cases[] = {
        {"one byte, length field 0", 0, "x"},
        {"another type", 200, "abc"},
        {"the longest, length field 0xFFFF", 7, std::string(65536, 'z')},
        {"a payload with line feeds and 0xFF", 0, std::string("\n\xFF\0\n", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringSource source(Pack(c.type, c.payload) + "NOP\n");
        Frame frame = Read(source);
        EXPECT_EQ(frame.error, 0);
        EXPECT_EQ(frame.type, c.type);
        EXPECT_EQ(frame.length, long(c.payload.size()));
        EXPECT_EQ(std::string(frame.payload.begin(), frame.payload.end()), c.payload);
        EXPECT_TRUE(frame.line.empty());
        // The line behind the pack comes out whole only if the reader took exactly the stated
        // length, even where the payload itself holds line feeds or 0xFF.
        EXPECT_EQ(Read(source).line, "NOP");
    }
}

// A frame that the connection's end cuts short is no frame at all.
TEST(FrameReader, AFrameCutShortIsTheEndOfTheConnection) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes, at which a plain literal would end on becoming a string.
    const std::pair<const char*, std::string> cases[] = {
        {"nothing", ""s},
        {"a mark alone", "\xFF"s},
        {"half a header", "\xFF\x00\x00"s},
        {"a length that lies", "\xFF\x00\xFF\xFF" "only a few bytes"s},
        {"a line without its end", "NO"s},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        StringSource source{bytes};
        EXPECT_EQ(Read(source).error, kEnded);
    }
}

// Hands the UTF-16 units over unchanged, so the lengths in a case count units as the parser sees
// them.
CDNSSDParser Decode(const std::u16string& units) {
    return CDNSSDParser(TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data())));
}

std::string Utf8(const TCFString& text) { return USizzlevoireText::ToUTF8(text); }

TEST(ItemList, DecodingSplitsAtTheFirstEqualsAndDropsATruncatedTail) {
    using namespace std::string_literals;
    // An item is one unit of length and then that many units of text. The literals are split after
    // each escape because a following "a" or "c" would be read as one more hex digit. A last item
    // that claims 9 units with 3 left is dropped whole, and the items before it stay.
    struct Case {
        const char* what;
        std::u16string encoded;
        std::vector<std::pair<std::string, std::string>> items;
    } cases[] = {
        {"two items", u"\x03" u"a=b" u"\x04" u"cd=e", {{"a", "b"}, {"cd", "e"}}},
        {"no equals: no name", u"\x03" u"abc", {{"", "abc"}}},
        {"two equals", u"\x05" u"a=b=c", {{"a", "b=c"}}},
        {"a length of 0", u"\x00" u"\x03" u"a=b"s, {{"", ""}, {"a", "b"}}},
        {"a last length past the end", u"\x03" u"a=b" u"\x09" u"c=d", {{"a", "b"}}},
        {"a length far past the end", u"\xFFFF" u"a=b", {}},
        {"units, not bytes", u"\x04" u"n=\u00E9\u00E8", {{"n", "\u00E9\u00E8"}}},
        {"a surrogate pair counts two", u"\x04" u"n=\U0001F4BF", {{"n", "\U0001F4BF"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDNSSDParser list = Decode(c.encoded);
        // Stops here on a wrong count, so the loop does not ask for items past the end.
        ASSERT_EQ(list.GetCount(), long(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(Utf8(list.GetTuple(long(i)).GetName()), c.items[i].first);
            EXPECT_EQ(Utf8(list.GetTuple(long(i)).GetValue()), c.items[i].second);
        }
    }
}

// Turns the exception from Format into its code, with 0 for success.
SInt32 FormatError(const CDNSSDParser& list) {
    try {
        list.Format();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

TEST(ItemList, EncodingKeepsToTheLimitsAndRoundTrips) {
    CDNSSDParser list;
    // "n=" and 125 letters make 127 units, the longest item allowed; its length unit brings the
    // encoded text to 128.
    list.Append("n", TCFString(std::string(125, 'v').c_str()));
    EXPECT_EQ(FormatError(list), 0) << "an item of 127 units";
    TCFString encoded = list.Format();
    EXPECT_EQ(encoded.Length(), 128);
    EXPECT_EQ(Utf8(CDNSSDParser(encoded).FindValue(TCFString("n"), TCFString())), std::string(125, 'v'));

    CDNSSDParser tooLong;
    tooLong.Append("n", TCFString(std::string(126, 'v').c_str()));
    EXPECT_EQ(FormatError(tooLong), paramErr) << "an item of 128 units";

    // 512 items of 128 units each with their length: past 65535.
    CDNSSDParser tooMany;
    // Each item is within its own limit, but 512 x 128 is 65536, one more than the whole list may
    // have.
    for (int i = 0; i < 512; ++i) tooMany.Append("n", TCFString(std::string(125, 'v').c_str()));
    EXPECT_EQ(FormatError(tooMany), paramErr);

    // An item without a name is left out when encoding, so only named items make the round trip.
    CDNSSDParser nameless = Decode(u"\x03" u"abc" u"\x03" u"a=b");
    EXPECT_EQ(Utf8(nameless.Format()), std::string("\x03" "a=b"));
}

TEST(ItemList, LookUpsTakeTheFirstItemAndReadNumbersWhole) {
    // The default -7 is a value that no item holds, so it shows when a look-up gave up. "12x" is
    // refused as a whole instead of being read as 12, and "0x10" is read as hexadecimal. The two
    // look-ups differ on an empty value: FindIntValue gives 0, ExtractInt the default.
    CDNSSDParser list = Decode(u"\x03" u"a=1" u"\x03" u"a=2" u"\x02" u"e=" u"\x05" u"x=12x" u"\x06" u"h=0x10");
    struct Case {
        const char* name;
        int found;
        long extracted;
    } cases[] = {
        {"a", 1, 1}, {"e", 0, -7}, {"x", -7, -7}, {"h", 16, 16}, {"missing", -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.FindIntValue(TCFString(c.name), -7), c.found);
        EXPECT_EQ(CDNSSDParser::ExtractInt(list, TCFString(c.name), -7), c.extracted);
    }
    EXPECT_EQ(Utf8(list.FindValue(TCFString("A"), TCFString("none"))), "none") << "names match exactly";
}

TEST(Base64, TheDecoderRefusesAnythingOutsideTheAlphabetAndItsPadding) {
    struct Case {
        const char* text;
        bool decodes;
        const char* bytes;
    } cases[] = {
        {"YQ==", true, "a"}, {"YWI=", true, "ab"}, {"YWJj", true, "abc"}, {"", false, ""},
        {"YQ=a", false, ""}, {"Y Q==", false, ""}, {"YQ==\n", false, ""}, {"Y!==", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string bytes;
        EXPECT_EQ(USizzlevoirePasswords::DecodeBase64(bytes, c.text), c.decodes);
        // The output is compared only after success; what it holds after a refusal is left open.
        if (c.decodes) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

// RFC 2104's first two test vectors, in the protocol's digits: ':' stands
// for ten and the letter a is never used.
TEST(Answer, IsHmacMd5InTheProtocolsDigits) {
    // The password is the HMAC key and comes first; the second argument is the message.
    EXPECT_EQ(USizzlevoirePasswords::ScramblePassword(std::string(16, '\x0b'), "Hi There"),
              "9294727:3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(USizzlevoirePasswords::ScramblePassword("Jefe", "what do ya want for nothing?"),
              "750c783e6:b0b503e::86e310:5db738");
}

} // namespace
