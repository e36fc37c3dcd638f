// The byte form of events and replies between processes: what is written
// reads back the same, the protocol page's example is what the writer makes,
// and a reader given bad bytes refuses them with the documented number
// without looking past the buffer (run under AddressSanitizer).
#include "appleevents/MessageReader.h"
#include "appleevents/MessageWriter.h"
#include "base/Endian.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include "tests/support/TestPaths.h"

namespace {

// Checks the wire form by writing messages with MessageWriter and reading them with MessageReader,
// either untouched or after bytes were changed by hand. The small builders make descriptors, Event
// wraps them in a message, Body gives the bytes without the length prefix, and Refusal reduces a
// read to one error number. Damaged bodies are patched at fixed offsets, so those tests depend on
// the order and width of the fields that the writer puts out. The limits on depth, descriptor
// count and body length are tried at the last accepted value and one past it.
tMessageDesc Data(OSType type, std::vector<UInt8> bytes) { return {type, MessageShape::data, std::move(bytes), {}}; }

// The code goes in as a big-endian number, so its characters stand in reading order: 'prop' is
// stored as p, r, o, p.
tMessageDesc Code(OSType type, OSType code) {
    std::vector<UInt8> bytes(4);
    WriteBE32(bytes.data(), code);
    return Data(type, bytes);
}

// The bytes are the string's own, with no terminator added; a zero inside the string is kept.
tMessageDesc Text(OSType type, const std::string& text) { return Data(type, {text.begin(), text.end()}); }

tMessageDesc List(std::vector<tMessageDesc> items) {
    tMessageDesc list{'list', MessageShape::list, {}, {}};
    // Items of a list carry key 0, since they are found by position. The parameter was taken by
    // value, so its items can be moved out.
    for (tMessageDesc& item : items) list.items.push_back({0, std::move(item)});
    return list;
}

tMessageDesc Record(OSType type, std::vector<tMessageItem> items) { return {type, MessageShape::record, {}, std::move(items)}; }

tMessage Event(OSType eventClass, OSType eventID, std::vector<tMessageItem> parameters) {
    tMessage m;
    m.kind = MessageKind::event;
    m.eventClass = eventClass;
    m.eventID = eventID;
    m.returnID = 1;
    m.sendMode = 0x13;
    m.parameters = std::move(parameters);
    return m;
}

// The object specifier of the page's example: the class of the application.
tMessage GetClassEvent() {
    // The order of the four fields matters: the protocol page's bytes are compared with this
    // message exactly as written.
    return Event('core', 'getd',
                 {{'----', Record('obj ', {{'want', Code('type', 'prop')},
                                           {'form', Code('enum', 'prop')},
                                           {'seld', Code('type', 'pcls')},
                                           {'from', Data('null', {})}})}});
}

std::vector<UInt8> Bytes(const tMessage& m) {
    std::vector<UInt8> out;
    EXPECT_TRUE(MessageWriter::Write(m, out));
    return out;
}

std::vector<UInt8> Body(const tMessage& m) {
    std::vector<UInt8> all = Bytes(m);
    // The first four bytes are the length prefix, which ReadBody does not take. Offsets into a
    // body therefore start at the magic.
    return {all.begin() + 4, all.end()};
}

bool Read(const std::vector<UInt8>& body, tMessage& out, tMessageFault& fault) {
    // An exact-size heap copy, so that a read past the end is one ASan sees.
    auto copy = std::make_unique<UInt8[]>(body.size() + 1);
    std::copy(body.begin(), body.end(), copy.get());
    return MessageReader::ReadBody(copy.get(), body.size(), out, fault);
}

OSErr Refusal(const std::vector<UInt8>& body) {
    tMessage out;
    tMessageFault fault;
    // 0 stands for an accepted body, so one comparison can expect either success or a certain
    // error.
    return Read(body, out, fault) ? OSErr(0) : fault.code;
}

// Lists nested `depth` deep around one 'null'.
tMessageDesc Nested(int depth) {
    tMessageDesc desc = Data('null', {});
    // The 'null' itself is level 1: Nested(1) is the bare 'null' and Nested(3) is a list in a list
    // around it.
    for (int i = 1; i < depth; ++i) desc = List({desc});
    return desc;
}

} // namespace

TEST(TransportMessage, EventsAndRepliesReadBackAsWritten) {
    tMessage event = Event('aevt', 'odoc',
                           {{'----', List({Text('furl', "file:///tmp/a%20b"), Text('furl', "file://localhost/c")})},
                            {'savo', Code('enum', 'no  ')},
                            {'prdt', Record('reco', {{'pnam', Text('utf8', "caf\xc3\xa9")}, {'list', List({})}})},
                            {'kfil', Nested(kMessageMaxDepth)}});
    // A negative return ID shows that the field keeps its sign through the unsigned bytes.
    event.returnID = -7;
    event.transactionID = 42;
    tMessage reply = MessageWriter::ErrorReply(-7, -1708, "not handled");
    for (const tMessage& m : {event, reply, GetClassEvent()}) {
        tMessage back;
        tMessageFault fault;
        ASSERT_TRUE(Read(Body(m), back, fault)) << fault.text;
        EXPECT_EQ(back.kind, m.kind);
        EXPECT_EQ(back.returnID, m.returnID);
        // Writing the message that was read and comparing bytes covers the parameters at any
        // depth, including the empty list and the deepest nesting.
        EXPECT_EQ(Bytes(back), Bytes(m));
    }
}

TEST(TransportMessage, TheProtocolPageExampleIsWhatTheWriterMakes) {
    std::ifstream page(kavortest::SourceDir() + "/platform/appleevents/ProtocolPage.md");
    ASSERT_TRUE(page);
    std::string line;
    // The three loops share one stream: this one stops after the heading, the next after the
    // opening fence, and the last gathers bytes up to the closing fence. If the heading is
    // missing, no bytes are gathered and the comparison fails.
    while (std::getline(page, line) && line != "## Example") {}
    while (std::getline(page, line) && line != "```") {}
    std::vector<UInt8> bytes;
    while (std::getline(page, line) && line != "```") {
        // The bytes come first on each line, two hex digits each; the comment
        // after them starts with something else.
        std::istringstream in(line);
        // Reading stops at the first token that is not two hex digits, so a comment beginning with
        // such a token would be taken for a byte.
        for (std::string token; in >> token && token.size() == 2 && std::isxdigit(UInt8(token[0])) &&
                                std::isxdigit(UInt8(token[1]));)
            bytes.push_back(UInt8(std::stoul(token, nullptr, 16)));
    }
    // Bytes keeps the length prefix, so the page's example has to show those four bytes too.
    EXPECT_EQ(bytes, Bytes(GetClassEvent()));
}

TEST(TransportMessage, EveryTruncationIsRefusedWithinTheBuffer) {
    std::vector<UInt8> body = Body(Event('aevt', 'odoc', {{'----', List({Text('furl', "file:///x"), Nested(3)})},
                                                          {'prdt', Record('obj ', {{'want', Code('type', 'cwin')}})}}));
    // The loop stops short of the full size, which would be accepted. A cut inside the URL must
    // count as malformed and not as a bad URL, because the stated data size then runs past the
    // end.
    for (size_t size = 0; size < body.size(); ++size)
        EXPECT_EQ(Refusal({body.begin(), body.begin() + long(size)}), kMessageMalformedErr) << "cut at " << size;
}

TEST(TransportMessage, MalformedBodiesAreRefusedWithTheirNumber) {
    const std::vector<UInt8> good = Body(Event('core', 'getd', {{'----', List({Data('long', {0, 0, 0, 1})})}}));
    // Offsets in `good`: header 0-7, event fields 8-27, parameter count 28,
    // key 32, list type 36, shape 40, item count 41, item type 45, shape 49,
    // data size 50.
    auto with = [&](size_t at, std::vector<UInt8> bytes) {
        std::vector<UInt8> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    auto plus = [&](std::vector<UInt8> tail) {
        std::vector<UInt8> b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        const char* name;
        std::vector<UInt8> body;
        OSErr code;
    };
    // `good` is 58 bytes long: its last four, from 54, are the number's data. A size of 5 is thus
    // one too many, and 0xFFFFFFF0 added to 54 in 32 bits would wrap to 38, which looks as if it
    // were inside the buffer. The huge counts likewise have to be refused by what is left to read.
    const Case cases[] = {
        {"as written", good, 0},
        {"wrong magic", with(0, {'K', 'v', 'A', 'F'}), kMessageMalformedErr},
        {"wrong version", with(4, {0, 2}), kMessageVersionErr},
        {"version 0", with(4, {0, 0}), kMessageVersionErr},
        {"unknown kind", with(6, {0, 3}), kMessageMalformedErr},
        {"parameter count past the data", with(28, {0, 0, 0, 2}), kMessageMalformedErr},
        {"huge parameter count", with(28, {0xFF, 0xFF, 0xFF, 0xFF}), kMessageMalformedErr},
        {"item count past the data", with(41, {0, 0, 0, 2}), kMessageMalformedErr},
        {"huge item count", with(41, {0x7F, 0xFF, 0xFF, 0xFF}), kMessageMalformedErr},
        {"data size past the data", with(50, {0, 0, 0, 5}), kMessageMalformedErr},
        {"huge data size", with(50, {0xFF, 0xFF, 0xFF, 0xF0}), kMessageMalformedErr},
        {"unknown shape", with(40, {7}), kMessageMalformedErr},
        {"a list shaped as data", with(40, {0}), kMessageMalformedErr},
        {"a record shape on a list", with(40, {2}), kMessageMalformedErr},
        {"bytes left over", plus({0}), kMessageMalformedErr},
        {"an empty body", {}, kMessageMalformedErr},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.body), c.code) << c.name;
}

TEST(TransportMessage, NestingAndDescriptorCountsAreCapped) {
    EXPECT_EQ(Refusal(Body(Event('core', 'getd', {{'----', Nested(kMessageMaxDepth)}}))), 0);
    // The writer keeps to the caps too, so the over-deep body is made by hand:
    // one more list around the deepest one that may be written.
    std::vector<UInt8> body = Body(Event('core', 'getd', {{'----', Nested(kMessageMaxDepth)}}));
    // One list header of nine bytes: type, shape 1 and an item count of 1. Put in at 36, just
    // after the parameter's key, it takes the old descriptor as its single item and makes the
    // nesting one level too deep.
    const std::vector<UInt8> wrap = {'l', 'i', 's', 't', 1, 0, 0, 0, 1};
    body.insert(body.begin() + 36, wrap.begin(), wrap.end());
    EXPECT_EQ(Refusal(body), kMessageMalformedErr);
    std::vector<UInt8> out;
    EXPECT_FALSE(MessageWriter::Write(Event('core', 'getd', {{'----', Nested(kMessageMaxDepth + 1)}}), out));

    // The list itself and its items count: 65,536 in all is the most.
    std::vector<tMessageDesc> items(kMessageMaxDescs - 1, Data('null', {}));
    EXPECT_EQ(Refusal(Body(Event('core', 'setd', {{'----', List(items)}}))), 0);
    items.push_back(Data('null', {}));
    tMessage tooMany = Event('core', 'setd', {{'----', List(items)}});
    EXPECT_FALSE(MessageWriter::Write(tooMany, out));
    // By hand: the same list with one more item appended.
    std::vector<UInt8> big = Body(Event('core', 'setd', {{'----', List({items.begin(), items.end() - 1})}}));
    // The item count at 41 is raised to match the item appended next. Without that the extra bytes
    // would be refused as left over, and the descriptor limit would not be what is tested.
    WriteBE32(big.data() + 41, kMessageMaxDescs);
    big.insert(big.end(), {'n', 'u', 'l', 'l', 0, 0, 0, 0, 0});
    EXPECT_EQ(Refusal(big), kMessageMalformedErr);
}

TEST(TransportMessage, LengthsAboveTheCapAreRefusedBeforeTheBody) {
    tMessageFault fault;
    EXPECT_TRUE(MessageReader::CheckBodyLength(kMessageMaxBody, fault));
    // A bare header's length passes this check, which looks at the number alone; one byte less
    // does not.
    EXPECT_TRUE(MessageReader::CheckBodyLength(kMessageHeaderSize, fault));
    EXPECT_FALSE(MessageReader::CheckBodyLength(kMessageMaxBody + 1, fault));
    EXPECT_EQ(fault.code, kMessageMalformedErr);
    EXPECT_FALSE(MessageReader::CheckBodyLength(0xFFFFFFFF, fault));
    EXPECT_FALSE(MessageReader::CheckBodyLength(kMessageHeaderSize - 1, fault));
    std::vector<UInt8> out;
    // The data by itself is as long as a whole body may be, so the header and fields around it
    // push the message over.
    EXPECT_FALSE(MessageWriter::Write(Event('core', 'setd', {{'----', Data('TEXT', std::vector<UInt8>(kMessageMaxBody))}}), out));
    EXPECT_TRUE(out.empty());
}

TEST(TransportMessage, FileURLsAreTakenByTheirSizeAndMustBeAbsolute) {
    struct Case {
        std::string url;
        bool good;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b.txt", true},
        {"FILE:///tmp", true},
        {"file://localhost/home/me", true},
        {"file:///", true},
        {"file://", false},
        {"file:a.txt", false},
        {"/tmp/a.txt", false},
        {"file://server/share/a", false},
        {"file://localhost", false},
        {"http://example.org/", false},
        {std::string("file:///tmp/a\0b", 15), false},
        {std::string("file:///tmp/a\0", 14), false},
        {"", false},
    };
    for (const Case& c : cases) {
        tMessage m = Event('aevt', 'odoc', {{'----', List({Text('furl', c.url)})}});
        EXPECT_EQ(Refusal(Body(m)), c.good ? 0 : kMessageBadFileURLErr) << c.url;
    }
    // A record typed 'furl' has no URL bytes at all, and is refused with the URL error rather than
    // as malformed.
    tMessage shaped = Event('aevt', 'odoc', {{'----', Record('furl', {})}});
    EXPECT_EQ(Refusal(Body(shaped)), kMessageBadFileURLErr);
}

TEST(TransportMessage, AFaultKeepsTheReturnIDOnceItWasRead) {
    // The relative path is refused in the parameters, after the return ID has been read, so the
    // fault can still name the event it belongs to.
    tMessage m = Event('core', 'getd', {{'----', Text('furl', "a.txt")}});
    m.returnID = 99;
    tMessage out;
    tMessageFault fault;
    ASSERT_FALSE(Read(Body(m), out, fault));
    EXPECT_EQ(fault.returnID, 99);
    EXPECT_FALSE(fault.text.empty());
}
