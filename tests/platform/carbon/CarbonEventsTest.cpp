#include "carbon/events/CarbonEvents.h"

#include "base/MacErrors.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

EventRef NewKeyEvent() {
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 12.5, kEventAttributeNone, &event),
              noErr);
    return event;
}

} // namespace

TEST(CarbonEvents, CreatedEventsKnowTheirClassKindAndTime) {
    EventRef event = NewKeyEvent();
    EXPECT_EQ(GetEventClass(event), UInt32(kEventClassKeyboard));
    EXPECT_EQ(GetEventKind(event), UInt32(kEventRawKeyDown));
    EXPECT_EQ(GetEventTime(event), 12.5);
    EXPECT_EQ(GetEventRetainCount(event), 1u);
    ReleaseEvent(event);
    EXPECT_EQ(CreateEvent(nullptr, kEventClassKeyboard, 1, 0, 0, nullptr), paramErr);
}

TEST(CarbonEvents, ParametersAreTypedCopies) {
    EventRef event = NewKeyEvent();
    UInt32 modifiers = 0x0900;
    ASSERT_EQ(SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers),
              noErr);
    modifiers = 0; // the event kept its own copy

    UInt32 read = 0;
    EventParamType type = 0;
    ByteCount size = 0;
    ASSERT_EQ(GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, &type, sizeof read, &size, &read),
              noErr);
    EXPECT_EQ(read, 0x0900u);
    EXPECT_EQ(type, EventParamType(typeUInt32));
    EXPECT_EQ(size, 4u);

    ASSERT_EQ(
        GetEventParameter(event, kEventParamKeyModifiers, typeWildCard, &type, sizeof read, nullptr, &read),
        noErr);
    EXPECT_EQ(type, EventParamType(typeUInt32));

    UInt32 replaced = 0x0100;
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof replaced, &replaced);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof read, nullptr, &read);
    EXPECT_EQ(read, 0x0100u);
    ReleaseEvent(event);
}

TEST(CarbonEvents, MissingOrMistypedParametersLeaveTheBufferAlone) {
    EventRef event = NewKeyEvent();
    SInt16 code = 47;
    SetEventParameter(event, kEventParamKeyCode, typeSInt16, sizeof code, &code);

    UInt32 untouched = 0xDEADBEEF;
    EXPECT_EQ(GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, 4, nullptr, &untouched),
              eventParameterNotFoundErr);
    EXPECT_EQ(untouched, 0xDEADBEEFu);
    EXPECT_EQ(GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, 4, nullptr, &untouched),
              -1700);
    EXPECT_EQ(untouched, 0xDEADBEEFu);

    EXPECT_EQ(SetEventParameter(nullptr, kEventParamKeyCode, typeSInt16, 2, &code), paramErr);
    EXPECT_EQ(SetEventParameter(event, kEventParamKeyCode, typeSInt16, 2, nullptr), paramErr);
    ReleaseEvent(event);
}

TEST(CarbonEvents, ShortBuffersGetWhatFitsAndTheWholeSize) {
    EventRef event = NewKeyEvent();
    const char text[] = "abcdef";
    SetEventParameter(event, kEventParamDirectObject, typeChar, 6, text);
    char buffer[8] = {0};
    ByteCount size = 0;
    ASSERT_EQ(GetEventParameter(event, kEventParamDirectObject, typeChar, nullptr, 3, &size, buffer), noErr);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(size, 6u);
    ReleaseEvent(event);
}

TEST(CarbonEvents, RetainsFromManyThreadsBalance) {
    EventRef event = NewKeyEvent();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([event] {
            for (int i = 0; i < 1000; ++i) {
                RetainEvent(event);
                ReleaseEvent(event);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(GetEventRetainCount(event), 1u);
    EXPECT_EQ(RetainEvent(event), event);
    EXPECT_EQ(GetEventRetainCount(event), 2u);
    ReleaseEvent(event);
    ReleaseEvent(event);
}
