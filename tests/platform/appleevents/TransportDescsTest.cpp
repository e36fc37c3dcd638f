// Messages become the Apple Event Manager's events and back: numbers turn
// between the wire's big-endian order and this machine's, records keep their
// type, and an event's attributes say where it came from.
#include "appleevents/AppleEvents.h"
#include "appleevents/MessageDescs.h"
#include "appleevents/MessageWriter.h"
#include "base/Endian.h"

#include <gtest/gtest.h>

namespace {

// Builds messages and Apple Events by hand, takes them through MessageDescs and compares what
// comes out with what went in. SampleEvent feeds the event round trip: MakeEvent turns it into an
// AppleEvent, the AE calls read that in native order, and EventMessage turns it back so that Bytes
// can compare both forms. The reply test starts from an AppleEvent instead, and the last test
// nests lists past the depth limit. The Apple Event Manager's state outlives a test, so the
// fixture resets it before and after.
class TransportDescs : public ::testing::Test {
protected:
    void SetUp() override { AEResetManagerForTesting(); }
    void TearDown() override { AEResetManagerForTesting(); }
};

// Makes a four-byte data descriptor in wire order whatever the host's order: 2 becomes 00 00 00
// 02.
tMessageDesc BE32(OSType type, UInt32 value) {
    tMessageDesc d{type, MessageShape::data, std::vector<UInt8>(4), {}};
    WriteBE32(d.data.data(), value);
    return d;
}

tMessage SampleEvent() {
    tMessage m;
    m.eventClass = 'core';
    m.eventID = 'setd';
    m.returnID = 12;
    m.transactionID = 3;
    m.sendMode = kAEWaitReply | kAENeverInteract;
    tMessageDesc spec{'obj ', MessageShape::record, {}, {{'want', BE32('type', 'cwin')}, {'seld', BE32('long', 2)}}};
    // Unicode text is two bytes a character with the high byte first, so a conversion that swapped
    // four bytes at a time would garble it.
    tMessageDesc utxt{'utxt', MessageShape::data, {0x00, 'h', 0x00, 'i'}, {}};
    // List items have no keyword, hence the key 0. 0xFFFFFFFE is -2 as a signed long, so the test
    // also sees the sign survive.
    tMessageDesc list{'list', MessageShape::list, {}, {{0, BE32('long', 0xFFFFFFFE)}, {0, utxt}}};
    m.parameters = {{'----', spec}, {'data', list}, {'savo', BE32('enum', 'no  ')}};
    return m;
}

std::vector<UInt8> Bytes(const tMessage& m) {
    std::vector<UInt8> out;
    EXPECT_TRUE(MessageWriter::Write(m, out));
    return out;
}

} // namespace

TEST_F(TransportDescs, AReceivedEventReadsInThisMachinesOrder) {
    AppleEvent event;
    ASSERT_EQ(MessageDescs::MakeEvent(SampleEvent(), 4321, &event), noErr);

    OSType code = 0;
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AEGetParamPtr(&event, 'savo', typeEnumerated, &type, &code, sizeof code, &size), noErr);
    EXPECT_EQ(code, OSType('no  '));
    AEDesc list, spec;
    ASSERT_EQ(AEGetParamDesc(&event, 'data', typeAEList, &list), noErr);
    SInt32 number = 0;
    AEKeyword key = 0;
    ASSERT_EQ(AEGetNthPtr(&list, 1, typeSInt32, &key, &type, &number, sizeof number, &size), noErr);
    EXPECT_EQ(number, -2);
    UniChar text[2] = {};
    ASSERT_EQ(AEGetNthPtr(&list, 2, typeUnicodeText, &key, &type, text, sizeof text, &size), noErr);
    EXPECT_EQ(text[0], UniChar('h'));
    EXPECT_EQ(text[1], UniChar('i'));
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeWildCard, &spec), noErr);
    EXPECT_EQ(spec.descriptorType, DescType('obj '));
    ASSERT_EQ(AEGetKeyPtr(&spec, 'seld', typeSInt32, &type, &number, sizeof number, &size), noErr);
    EXPECT_EQ(number, 2);

    SInt32 pid = 0;
    SInt16 source = 0;
    Boolean wantsReply = false;
    ASSERT_EQ(AEGetAttributePtr(&event, keyAddressAttr, typeKernelProcessID, &type, &pid, sizeof pid, &size), noErr);
    EXPECT_EQ(pid, 4321);
    ASSERT_EQ(AEGetAttributePtr(&event, keyEventSourceAttr, typeSInt16, &type, &source, sizeof source, &size), noErr);
    EXPECT_EQ(source, kAELocalProcess);
    ASSERT_EQ(AEGetAttributePtr(&event, keyReplyRequestedAttr, typeBoolean, &type, &wantsReply, 1, &size), noErr);
    EXPECT_TRUE(wantsReply);

    tMessage back;
    // The send mode is handed in separately; it has to equal the one in SampleEvent or the byte
    // comparison below fails.
    ASSERT_EQ(MessageDescs::EventMessage(event, kAEWaitReply | kAENeverInteract, back), noErr);
    EXPECT_EQ(Bytes(back), Bytes(SampleEvent()));
    for (AEDesc* d : {&list, &spec, &event}) AEDisposeDesc(d);
}

TEST_F(TransportDescs, RepliesCarryTheHandlersParametersBothWays) {
    AppleEvent reply;
    AEAddressDesc nowhere;
    AEInitializeDesc(&nowhere);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEAnswer, &nowhere, 5, 0, &reply), noErr);
    OSType capp = 'capp';
    // A negative number shows the byte order and the sign at once: -1728 is 0xFFFFF940, expected
    // below as FF FF F9 40.
    SInt32 errn = -1728;
    AEPutParamPtr(&reply, keyDirectObject, typeType, &capp, sizeof capp);
    AEPutParamPtr(&reply, keyErrorNumber, typeSInt32, &errn, sizeof errn);
    tMessage message;
    ASSERT_EQ(MessageDescs::ReplyMessage(reply, 5, message), noErr);
    ASSERT_EQ(message.parameters.size(), 2u);
    EXPECT_EQ(message.parameters[0].desc.data, (std::vector<UInt8>{'c', 'a', 'p', 'p'}));
    EXPECT_EQ(message.parameters[1].desc.data, (std::vector<UInt8>{0xFF, 0xFF, 0xF9, 0x40}));

    AppleEvent filled;
    AEInitializeDesc(&filled);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEAnswer, &nowhere, 5, 0, &filled), noErr);
    ASSERT_EQ(MessageDescs::FillReply(message, &filled), noErr);
    OSType got = 0;
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AEGetParamPtr(&filled, keyDirectObject, typeType, &type, &got, sizeof got, &size), noErr);
    EXPECT_EQ(got, capp);
    AEDisposeDesc(&filled);
    AEDisposeDesc(&reply);
}

TEST_F(TransportDescs, DescriptorsBeyondTheCapsAreNotWritten) {
    AEDesc list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    // The starting empty list is level 1 and each pass wraps one more around it, so the loop ends
    // with kMessageMaxDepth + 1 levels, the first depth to be refused.
    for (int depth = 1; depth <= kMessageMaxDepth; ++depth) {
        AEDesc outer;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &outer), noErr);
        ASSERT_EQ(AEPutDesc(&outer, 0, &list), noErr);
        // AEPutDesc copied the inner list into the outer one, so the inner is disposed here. The
        // outer's handle then moves to `list`, leaving one descriptor to dispose at the end.
        AEDisposeDesc(&list);
        list = outer;
    }
    tMessageDesc out;
    EXPECT_EQ(MessageDescs::ReadDesc(list, out), errAECorruptData);
    AEDisposeDesc(&list);
}
