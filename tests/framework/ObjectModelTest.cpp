// Resolving specifiers over the test tree and handing events to the objects
// they name, through the generic handlers and the platform's AEResolve.
#include "tests/framework/ObjectModelFixture.h"

#include "src/foundation/core/LException.h"
#include "src/framework/scripting/CWatchDesc.h"

namespace objectmodel {
namespace {

// One way of naming an item by position, with the expected name or error.
struct IndexCase {
    const char* what;
    // How many of the five items are kept, counted from the front.
    int items;
    DescType keyType;
    SInt32 key;  // an index, or an ordinal's code
    const char* name;  // the element reached, or null
    OSErr err;
};

class ObjectModelIndex : public ObjectModelTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(ObjectModelIndex, ReachesTheElementOrFails) {
    const IndexCase& c = GetParam();
    // The tree starts with five items, so this cuts it to the first ones; 0 leaves an empty
    // application.
    fApp.items.resize(size_t(c.items));
    // Ordinals and the mistyped key are four-byte codes, stored in the same field as an index and
    // cast back here.
    AEDesc key = c.keyType == typeSInt32 ? Long(c.key) : Code(c.keyType, FourCharCode(c.key));
    // Reads the name of the element reached, so one request covers both resolving the position and
    // checking which item it led to.
    OSErr err = GetData(PropertyOf(pName, ItemAt(key)));
    EXPECT_EQ(err, c.err);
    if (c.name) {
        EXPECT_EQ(AnswerText(), c.name);
    }
}

// Negative indexes count back from the end: with five items, -1 gives 5 and -5 gives 1, while -6
// would give 0 and is out of range. The middle is half the count, rounded down, plus one: 5 gives
// 3, 4 also gives 3, and 1 gives 1. "Any" is listed with a single item because the answer is then
// certain.
INSTANTIATE_TEST_SUITE_P(
    IndexesAndOrdinals, ObjectModelIndex,
    ::testing::Values(IndexCase{"first", 5, typeSInt32, 1, "one", noErr},
                      IndexCase{"last", 5, typeSInt32, 5, "five", noErr},
                      IndexCase{"minus one counts from the end", 5, typeSInt32, -1, "five", noErr},
                      IndexCase{"minus five is the first", 5, typeSInt32, -5, "one", noErr},
                      IndexCase{"six of five", 5, typeSInt32, 6, nullptr, errAEIndexTooLarge},
                      IndexCase{"minus six of five", 5, typeSInt32, -6, nullptr, errAEIndexTooLarge},
                      IndexCase{"zero", 5, typeSInt32, 0, nullptr, errAEIndexTooLarge},
                      IndexCase{"no elements at all", 0, typeSInt32, 1, nullptr, errAEIndexTooLarge},
                      IndexCase{"middle of five", 5, typeAbsoluteOrdinal, SInt32(kAEMiddle), "three", noErr},
                      IndexCase{"middle of four", 4, typeAbsoluteOrdinal, SInt32(kAEMiddle), "three", noErr},
                      IndexCase{"middle of one", 1, typeAbsoluteOrdinal, SInt32(kAEMiddle), "one", noErr},
                      IndexCase{"ordinal first", 5, typeAbsoluteOrdinal, SInt32(kAEFirst), "one", noErr},
                      IndexCase{"ordinal last", 5, typeAbsoluteOrdinal, SInt32(kAELast), "five", noErr},
                      IndexCase{"any of one", 1, typeAbsoluteOrdinal, SInt32(kAEAny), "one", noErr},
                      IndexCase{"unknown ordinal", 5, typeAbsoluteOrdinal, SInt32('wxyz'), nullptr,
                                errAECorruptData},
                      IndexCase{"a key of another type", 5, typeType, SInt32('firs'), nullptr,
                                errAENotAnElement}));

TEST_F(ObjectModelTest, AnyOfSeveralStaysWithinTheElements) {
    // The choice can differ from one request to the next, so it is repeated to give a wrong bound
    // a chance to show. The index is read instead of the name so that it can be checked against a
    // range.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(GetData(PropertyOf(pIndex, ItemAt(Code(typeAbsoluteOrdinal, kAEAny)))), noErr);
        AEDesc answer = Answer();
        long index = CAppleEventObject::GetDescLong(&answer);
        AEDisposeDesc(&answer);
        EXPECT_GE(index, 1);
        EXPECT_LE(index, 4);  // the last only when it is also the first
    }
}

TEST_F(ObjectModelTest, AllElementsAnswerAListOfResults) {
    fApp.items.resize(3);
    // "All" turns the direct object into a list, and the name is read from each element in turn,
    // so the reply is a list of three texts in index order.
    ASSERT_EQ(GetData(PropertyOf(pName, ItemAt(Code(typeAbsoluteOrdinal, kAEAll)))), noErr);
    EXPECT_EQ(AnswerText(), "one,two,three");
}

TEST_F(ObjectModelTest, AllElementsAsTheDirectObjectAnswerAListOfSpecifiers) {
    fApp.items.resize(3);
    ASSERT_EQ(GetData(ItemAt(Code(typeAbsoluteOrdinal, kAEAll))), noErr);
    AEDesc answer = Answer();
    CWatchDesc watch(answer);
    ASSERT_EQ(answer.descriptorType, typeAEList);
    long count = 0;
    CAppleEventObject::CountItems(&answer, &count);
    ASSERT_EQ(count, 3);
    // Each answer is the element's own specifier, which resolves to it again.
    for (long i = 1; i <= count; ++i) {
        AEDesc specifier, token;
        CAppleEventObject::GetNthDesc(&answer, i, typeWildCard, &specifier);
        EXPECT_EQ(specifier.descriptorType, typeObjectSpecifier);
        CAppleEventObject::Resolve(&specifier, &token);
        // Comparing addresses works because items are permanent and owned by fApp. Temporary notes
        // would be new objects at each resolving.
        EXPECT_EQ(CAppleEventObject::TokenToPtr(&token), fApp.Item(i));
        AEDisposeDesc(&token);
        AEDisposeDesc(&specifier);
    }
}

// A name to look up and the index it should lead to.
struct NameCase {
    const char* key;
    const char* found;  // its index as text, or null
};

class ObjectModelName : public ObjectModelTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ObjectModelName, MatchesIgnoringCase) {
    // Looks up by name but asks for the index, so a match is proved by position and not by
    // repeating the name that was sent.
    OSErr err = GetData(PropertyOf(pIndex, Specifier(kItemClass, formName, CText(GetParam().key))));
    if (!GetParam().found) {
        EXPECT_EQ(err, errAENotAnElement);
        return;
    }
    ASSERT_EQ(err, noErr);
    AEDesc answer = Answer();
    // Converted to std::string so that the text is compared; two char pointers would compare by
    // address.
    EXPECT_EQ(std::to_string(CAppleEventObject::GetDescLong(&answer)), GetParam().found);
    AEDisposeDesc(&answer);
}

// Case may differ, but the whole name must match: "FIVE" finds the fifth item, while "fiv", a mere
// beginning, finds none.
INSTANTIATE_TEST_SUITE_P(Names, ObjectModelName,
                         ::testing::Values(NameCase{"one", "1"}, NameCase{"Three", "3"}, NameCase{"FIVE", "5"},
                                           NameCase{"fiv", nullptr}, NameCase{"six", nullptr}));

TEST_F(ObjectModelTest, UniqueIDFindsTheElementWithThatID) {
    // The ID is asked of the object, as the test has no fixed number to expect. It must lead back
    // to the same item, and -1 must match none.
    long id = fApp.Item(4)->GetElementID();
    ASSERT_EQ(GetData(PropertyOf(pName, Specifier(kItemClass, formUniqueID, Long(SInt32(id))))), noErr);
    EXPECT_EQ(AnswerText(), "four");
    EXPECT_EQ(GetData(PropertyOf(pName, Specifier(kItemClass, formUniqueID, Long(-1)))), errAENotAnElement);
}

TEST_F(ObjectModelTest, AnUnknownKeyFormFails) {
    EXPECT_EQ(GetData(PropertyOf(pName, Specifier(kItemClass, 'wxyz', Long(1)))), errAENotAnElement);
}

TEST_F(ObjectModelTest, GenericPropertiesAnswerInTheirTypes) {
    TestItem* two = fApp.Item(2);
    // The property to read, the type its answer must have, and the value. The class and type codes
    // are widened to long so that they share a column with the numbers.
    struct {
        DescType property;
        DescType type;
        long value;
    } cases[] = {
        {pClass, typeType, long(kItemClass)},
        {pDefaultType, typeType, long(typeObjectSpecifier)},
        {pBestType, typeType, long(typeObjectSpecifier)},
        {pID, typeSInt32, two->GetElementID()},
        {pIndex, typeSInt32, 2},
    };
    for (const auto& c : cases) {
        // Names the property in a failure message, since the same lines run for each row.
        SCOPED_TRACE(c.property);
        ASSERT_EQ(GetData(PropertyOf(c.property, ItemAt(Long(2)))), noErr);
        AEDesc answer = Answer();
        EXPECT_EQ(answer.descriptorType, c.type);
        // Codes and numbers alike take four bytes, so a single variable can receive the raw data
        // of any row.
        SInt32 value = 0;
        CAppleEventObject::GetDescData(&answer, &value, sizeof value);
        EXPECT_EQ(value, SInt32(c.value));
        AEDisposeDesc(&answer);
    }
}

TEST_F(ObjectModelTest, TheNameComesAsUnicodeTextOrAsAskedFor) {
    ASSERT_EQ(GetData(PropertyOf(pName, ItemAt(Long(3)))), noErr);
    AEDesc answer = Answer();
    EXPECT_EQ(answer.descriptorType, typeUnicodeText);
    // Disposed of before the variable is used for the second answer. AnswerText below fetches its
    // own copy from the reply.
    AEDisposeDesc(&answer);

    AEDesc asText = Code(typeType, typeChar);
    ASSERT_EQ(GetData(PropertyOf(pName, ItemAt(Long(3))), &asText), noErr);
    AEDisposeDesc(&asText);
    answer = Answer();
    EXPECT_EQ(answer.descriptorType, typeChar);
    AEDisposeDesc(&answer);
    EXPECT_EQ(AnswerText(), "three");
}

TEST_F(ObjectModelTest, PropertiesFailWhereTheyDoNotExist) {
    // A property nobody offers, a property of a property, a property the
    // generic object cannot read, and setting one it cannot set.
    EXPECT_EQ(GetData(PropertyOf('wxyz', ItemAt(Long(1)))), errAENotAnElement);
    EXPECT_EQ(GetData(PropertyOf(pClass, PropertyOf(pName, ItemAt(Long(1))))), errAENotAnElement);
    // The null descriptor as container is the application itself, and TestApplication supplies no
    // name of its own. The property is found but cannot be read, hence a different error from the
    // two above.
    EXPECT_EQ(GetData(PropertyOf(pName, AEDesc{typeNull, nullptr})), errAEEventNotHandled);

    AppleEvent event = NewEvent(kAECoreSuite, kAESetData);
    AEDesc target = PropertyOf(pName, ItemAt(Long(1)));
    AEDesc data = CText("uno");
    AEPutParamDesc(&event, keyDirectObject, &target);
    AEPutParamDesc(&event, keyAEData, &data);
    // The name of an item can be read, but an item sets no property besides 'valu', so the generic
    // object refuses the event.
    EXPECT_EQ(CAppleEventObject::GenericResultHandler(&event, &fReply, 0), errAEEventNotHandled);
    AEDisposeDesc(&target);
    AEDisposeDesc(&data);
    AEDisposeDesc(&event);
}

// Follows a value the whole way: AccessObject turns 'valu' into a CProperty of item four, setting
// that property calls its owner, and the owner stores 42.
TEST_F(ObjectModelTest, SettingAPropertyReachesItsOwner) {
    AppleEvent event = NewEvent(kAECoreSuite, kAESetData);
    AEDesc target = PropertyOf(kValueProperty, ItemAt(Long(4)));
    AEDesc data = Long(42);
    AEPutParamDesc(&event, keyDirectObject, &target);
    AEPutParamDesc(&event, keyAEData, &data);
    EXPECT_EQ(CAppleEventObject::GenericResultHandler(&event, &fReply, 0), noErr);
    EXPECT_EQ(fApp.Item(4)->value, 42);
    AEDisposeDesc(&target);
    AEDisposeDesc(&data);
    AEDisposeDesc(&event);
}

TEST_F(ObjectModelTest, TemporaryObjectsGoWhenTheEventEnds) {
    AEDesc first = ItemAt(Long(1));
    // Resolving passes through item one to its second note and on to that note's name, which is
    // "2". Both the note and the property are made along the way, and both must be gone
    // afterwards.
    ASSERT_EQ(GetData(PropertyOf(pName, Specifier(kNoteClass, formAbsolutePosition, Long(2), &first))), noErr);
    EXPECT_EQ(AnswerText(), "2");
    EXPECT_EQ(LiveObjectsOf(kNoteClass), 0);
    EXPECT_EQ(LiveObjectsOf(cProperty), 0);
    // A name looked up among temporary elements disposes of those that did
    // not match, and the match goes with the event.
    AEDesc item = ItemAt(Long(1));
    ASSERT_EQ(GetData(PropertyOf(pIndex, Specifier(kNoteClass, formName, CText("3"), &item))), noErr);
    EXPECT_EQ(LiveObjectsOf(kNoteClass), 0);
    EXPECT_EQ(CAppleEventObject::GetEventDepth(), 0);
}

TEST_F(ObjectModelTest, CountingElementsAnswersALong) {
    AppleEvent event = NewEvent(kAECoreSuite, kAECountElements);
    AEDesc target = ItemAt(Long(2));
    DescType counted = kNoteClass;
    AEPutParamDesc(&event, keyDirectObject, &target);
    // The class to count travels as a separate parameter; the direct object names the container,
    // whose default number of notes is three.
    AEPutParamPtr(&event, keyAEObjectClass, typeType, &counted, sizeof counted);
    ASSERT_EQ(CAppleEventObject::GenericResultHandler(&event, &fReply, 0), noErr);
    AEDesc answer = Answer();
    EXPECT_EQ(CAppleEventObject::GetDescLong(&answer), 3);
    AEDisposeDesc(&answer);
    AEDisposeDesc(&target);
    AEDisposeDesc(&event);
}

TEST_F(ObjectModelTest, AnUnknownCoreEventFailsWithItsText) {
    // Send calls the handler directly, so this ID gets as far as the object although no handler is
    // installed for it.
    ASSERT_EQ(Send('wxyz', ItemAt(Long(1))), errAEEventNotHandled);
    // The texts come from the resource file opened in SetUp; the tests that read them depend on
    // it.
    EXPECT_EQ(ErrorText(), "The command is not supported.");
    EXPECT_EQ(GetData(PropertyOf(pName, ItemAt(Long(9)))), errAEIndexTooLarge);
    EXPECT_EQ(ErrorText(), "The index is out of range: there is no such element.");
}

TEST_F(ObjectModelTest, PlainDataAsTheDirectObjectGoesToTheApplication) {
    // Text is not a specifier and so names no object; the application gets the event, exactly
    // once.
    ASSERT_EQ(GetData(CText("just text")), noErr);
    EXPECT_EQ(fApp.handled, std::vector<AEEventID>{kAEGetData});
}

TEST_F(ObjectModelTest, AFourthNestedEventIsRefusedBeforeItIsDispatched) {
    AppleEvent event = NewEvent(kAECoreSuite, kAEGetData);
    AEDesc target = ItemAt(Long(1));
    AEPutParamDesc(&event, keyDirectObject, &target);
    // The event holds its own copy of the descriptor, so the original can go before the event is
    // used.
    AEDisposeDesc(&target);
    {
        // Each event made here adds one to the depth and becomes the current one. They are
        // destroyed in reverse order at the end of the block, which brings the depth back to 0.
        CAppleEvent first(&event, &fReply, 0), second(&event, &fReply, 0), third(&event, &fReply, 0);
        EXPECT_EQ(CAppleEventObject::GetEventDepth(), 3);
        try {
            // The constructor throws, so no destructor runs for this event. It must therefore
            // leave the depth and the current event as they were, which the check for the third
            // event below confirms.
            CAppleEvent fourth(&event, &fReply, 0);
            ADD_FAILURE() << "a fourth event was made";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), errAEEventNotHandled);
        }
        EXPECT_EQ(CAppleEvent::currentEvent, &third);
        // With three events still open, the handler turns the same refusal into an error code and
        // an error text in the reply. The application must not have seen the event.
        EXPECT_EQ(CAppleEventObject::GenericAppHandler(&event, &fReply, 0), errAEEventNotHandled);
        EXPECT_TRUE(fApp.handled.empty());
        EXPECT_EQ(ErrorText(), "The command is not supported.");
    }
    EXPECT_EQ(CAppleEvent::currentEvent, nullptr);
    EXPECT_EQ(CAppleEventObject::GetEventDepth(), 0);
    // The very same event is accepted once the others are gone, which shows that the depth was the
    // reason for the refusal.
    EXPECT_EQ(CAppleEventObject::GenericAppHandler(&event, &fReply, 0), noErr);
    EXPECT_EQ(fApp.handled, std::vector<AEEventID>{kAEGetData});
    AEDisposeDesc(&event);
}

TEST_F(ObjectModelTest, TheGopherHandlerNeedsASelection) {
    AppleEvent event = NewEvent(kAEMiscStandards, kAECopy);
    // No selection is set yet, so there is no object to receive the event.
    EXPECT_EQ(CAppleEventObject::GenericGopherHandler(&event, &fReply, 0), errAEEventNotHandled);
    fApp.selection = fApp.Item(2);
    // The item takes the event and, not handling copy, refuses it.
    EXPECT_EQ(CAppleEventObject::GenericGopherHandler(&event, &fReply, 0), errAEEventNotHandled);
    // Selecting the application makes the delivery visible: it notes the event before the generic
    // object refuses it. The list holds one entry, because the two earlier calls never reached the
    // application.
    fApp.selection = &fApp;
    EXPECT_EQ(CAppleEventObject::GenericGopherHandler(&event, &fReply, 0), errAEEventNotHandled);
    EXPECT_EQ(fApp.handled, std::vector<AEEventID>{kAECopy});
    AEDisposeDesc(&event);
}

TEST_F(ObjectModelTest, AnObjectsIndexIsOnePastTheEndWhenItsContainerLacksIt) {
    // Names the application as its container but is never added to its items. With five items
    // there, the search ends at 5 and the answer is 6.
    TestItem stray(&fApp, "stray", 0);
    EXPECT_EQ(fApp.Item(5)->GetElementIndex(), 5);
    EXPECT_EQ(stray.GetElementIndex(), 6);
}

TEST_F(ObjectModelTest, CompareTellsEqualObjectsOnly) {
    // The first two reach the same item by different routes, by index and by name in another case.
    AEDesc one = ItemAt(Long(1)), also = Specifier(kItemClass, formName, CText("ONE")), two = ItemAt(Long(2));
    Boolean equal = false;
    EXPECT_EQ(CAppleEventObject::MyCompareObjects(kAEEquals, &one, &also, &equal), noErr);
    EXPECT_TRUE(equal);
    // The variable still holds true from the comparison above, so the callback must write false
    // and not merely leave it alone.
    EXPECT_EQ(CAppleEventObject::MyCompareObjects(kAEEquals, &one, &two, &equal), noErr);
    EXPECT_FALSE(equal);
    // Equality is the comparison on offer; asking for an order between objects is refused, and so
    // is comparing an object with plain text.
    EXPECT_EQ(CAppleEventObject::MyCompareObjects(kAEGreaterThan, &one, &two, &equal), errAEEventNotHandled);
    AEDesc text = CText("one");
    EXPECT_EQ(CAppleEventObject::MyCompareObjects(kAEEquals, &one, &text, &equal), errAEEventNotHandled);
    for (AEDesc* d : {&one, &also, &two, &text}) AEDisposeDesc(d);
}

} // namespace
} // namespace objectmodel

namespace objectmodel {
namespace {

// An object deleted early while it marks where an inner event began: the
// marker moves on, and ending the inner event deletes only its own objects.
TEST_F(ObjectModelTest, AMarkerMovesOnWhenItsObjectGoesEarly) {
    // The outer event owns notes 1 and 2, and the inner one begins right after note 2, which
    // becomes its marker. Deleting note 2 leaves notes 1 and 3. Ending the inner event must then
    // remove 3 and keep 1, and ending the outer one removes 1.
    CAppleEventObject::BeginEvent();
    // No pointer is kept, since ending the event deletes the temporary objects made during it.
    new TestNote(fApp.Item(1), 1);
    CAppleEventObject* marker = new TestNote(fApp.Item(1), 2);
    CAppleEventObject::BeginEvent();
    new TestNote(fApp.Item(1), 3);
    marker->DeleteObject();
    EXPECT_EQ(LiveObjectsOf(kNoteClass), 2);
    CAppleEventObject::EndEvent();
    EXPECT_EQ(LiveObjectsOf(kNoteClass), 1);
    CAppleEventObject::EndEvent();
    EXPECT_EQ(LiveObjectsOf(kNoteClass), 0);
    // Ending with no event begun does nothing.
    CAppleEventObject::EndEvent();
    EXPECT_EQ(CAppleEventObject::GetEventDepth(), 0);
}

} // namespace
} // namespace objectmodel
