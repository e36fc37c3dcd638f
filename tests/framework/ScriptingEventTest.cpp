// The event being handled: its parameters and attributes, its direct object
// and insertion location, lists of values and leave to interact.
#include "tests/framework/ObjectModelFixture.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/core/CApplication.h"
#include "src/foundation/core/LException.h"

#include <memory>

namespace objectmodel {
namespace {

// The code an action raises, 0 when it raises nothing.
template <typename Action> SInt32 Raised(Action action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

// Each test fills fEvent with parameters through Put or PutLocation and then wraps it in a
// CAppleEvent, which reads from it. The fixture owns fEvent, and the wrapper gets only its
// address.
class ScriptingEvent : public ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        fEvent = NewEvent(kAECoreSuite, kAEGetData);
    }
    void TearDown() override {
        AEDisposeDesc(&fEvent);
        ObjectModelTest::TearDown();
    }
    // Takes over the value: the event receives its own copy and the value passed in is disposed
    // of. Callers can therefore pass temporaries but must not use the descriptor afterwards.
    void Put(AEKeyword key, AEDesc value) {
        ASSERT_EQ(AEPutParamDesc(&fEvent, key, &value), noErr);
        AEDisposeDesc(&value);
    }
    // An insertion location at the object, with kpos unless it is 0.
    void PutLocation(AEDesc object, DescType position) {
        // An insertion location is a record with an object and a position, so it is first built as
        // a plain record and then coerced to typeInsertionLoc.
        AERecord record;
        ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
        ASSERT_EQ(AEPutKeyDesc(&record, keyAEObject, &object), noErr);
        if (position) {
            ASSERT_EQ(AEPutKeyPtr(&record, keyAEPosition, typeEnumerated, &position, 4), noErr);
        }
        AEDesc location;
        ASSERT_EQ(AECoerceDesc(&record, typeInsertionLoc, &location), noErr);
        Put(keyAEInsertHere, location);
        // Put has already disposed of the location, so only the record and the object taken over
        // from the caller remain to be released.
        AEDisposeDesc(&record);
        AEDisposeDesc(&object);
    }

    AppleEvent fEvent = {typeNull, nullptr};
};

TEST_F(ScriptingEvent, ReadsItsClassAndIDAndIsCurrentWhileItLives) {
    {
        CAppleEvent event(&fEvent, &fReply, 7);
        EXPECT_EQ(event.GetEventClass(), kAECoreSuite);
        EXPECT_EQ(event.GetEventID(), kAEGetData);
        EXPECT_EQ(event.GetRefCon(), 7);
        EXPECT_EQ(CAppleEvent::currentEvent, &event);
        {
            // A nested event becomes the current one, and its destructor brings back the one
            // before it, so handlers may send and handle events inside each other.
            CAppleEvent inner(&fEvent, &fReply, 0);
            EXPECT_EQ(CAppleEvent::currentEvent, &inner);
        }
        EXPECT_EQ(CAppleEvent::currentEvent, &event);
    }
    EXPECT_EQ(CAppleEvent::currentEvent, nullptr);
}

TEST_F(ScriptingEvent, OptionalAndRequiredParametersFollowTheConventions) {
    SInt32 number = 0;
    Put('numb', Long(12));
    Put('text', CText("abcdefgh"));
    CAppleEvent event(&fEvent, &fReply, 0);

    // A missing optional parameter is no error: the call returns false, and the caller carries on
    // with its default.
    EXPECT_FALSE(event.GetOptionalParamPtr('none', typeSInt32, sizeof number, &number));
    EXPECT_TRUE(event.GetOptionalParamPtr('numb', typeSInt32, sizeof number, &number));
    EXPECT_EQ(number, 12);
    char four[4];
    // Eight characters don't fit into four bytes, and the call raises an error where it could have
    // returned the first four.
    EXPECT_EQ(Raised([&] { event.GetOptionalParamPtr('text', typeChar, sizeof four, four); }), errAETypeError);
    EXPECT_EQ(Raised([&] { event.GetRequiredParamPtr('none', typeSInt32, sizeof number, &number); }),
              errAEDescNotFound);
    // A 2-byte integer read into 4 bytes is refused as well, so the size has to match exactly in
    // both directions.
    EXPECT_EQ(Raised([&] { event.GetRequiredParamPtr('numb', typeSInt16, 4, &number); }), errAETypeError);
    AEDesc none = {typeNull, nullptr};
    EXPECT_FALSE(event.GetOptionalParamDesc('none', typeWildCard, &none));
    EXPECT_EQ(none.descriptorType, typeNull);
}

TEST_F(ScriptingEvent, ARequiredParameterLeftUnreadFails) {
    Put('numb', Long(12));
    Put('more', Long(13));
    CAppleEvent event(&fEvent, &fReply, 0);
    SInt32 number = 0;
    event.GetRequiredParamPtr('numb', typeSInt32, sizeof number, &number);
    // Reading a parameter is what marks it as seen. 'more' has not been read yet, so the event
    // still counts as incomplete.
    EXPECT_FALSE(event.GotRequiredParams());
    EXPECT_EQ(Raised([&] { event.FailMoreRequiredParams(); }), errAEParamMissed);
    event.GetRequiredParamPtr('more', typeSInt32, sizeof number, &number);
    EXPECT_TRUE(event.GotRequiredParams());
    EXPECT_EQ(Raised([&] { event.FailMoreRequiredParams(); }), 0);
}

TEST_F(ScriptingEvent, TheDirectObjectIsResolvedOnceOrKeptAsData) {
    Put(keyDirectObject, ItemAt(Long(2)));
    {
        CAppleEvent event(&fEvent, &fReply, 0);
        // Each call hands out a token that the caller must dispose of, though both lead to the
        // same object.
        AEDesc token, again;
        EXPECT_TRUE(event.GetDirectObject(&token));
        EXPECT_TRUE(event.GetDirectObject(&again));
        EXPECT_EQ(CAppleEventObject::TokenToPtr(&token), fApp.Item(2));
        EXPECT_EQ(CAppleEventObject::TokenToPtr(&again), fApp.Item(2));
        AEDisposeDesc(&token);
        AEDisposeDesc(&again);
    }
    // Replaces the object specifier under the same key. The block above has ended by now, so the
    // next CAppleEvent starts without anything remembered from the first.
    Put(keyDirectObject, CText("data"));
    CAppleEvent event(&fEvent, &fReply, 0);
    AEDesc data;
    // Text is not an object specifier, so the result is false and the descriptor comes back
    // unresolved.
    EXPECT_FALSE(event.GetDirectObject(&data));
    EXPECT_EQ(data.descriptorType, typeChar);
    AEDisposeDesc(&data);
}

TEST_F(ScriptingEvent, AMissingDirectObjectFails) {
    CAppleEvent event(&fEvent, &fReply, 0);
    AEDesc token;
    EXPECT_EQ(Raised([&] { event.GetDirectObject(&token); }), errAEDescNotFound);
}

TEST_F(ScriptingEvent, AResolvedTemporaryDirectObjectGoesWithTheEvent) {
    Put(keyDirectObject, PropertyOf(pName, ItemAt(Long(1))));
    {
        CAppleEvent event(&fEvent, &fReply, 0);
        AEDesc token;
        event.GetDirectObject(&token);
        AEDisposeDesc(&token);
        // The token is already disposed of, yet the property object made while resolving still
        // lives: the event holds it until its own destructor runs.
        EXPECT_EQ(LiveObjectsOf(cProperty), 1);
    }
    EXPECT_EQ(LiveObjectsOf(cProperty), 0);
}

// One insertion location and what reading it should give. The expected position is checked only
// when err is noErr.
struct LocationCase {
    const char* what;
    DescType position;  // 0: no kpos
    bool ofAll;         // at every item rather than item 2
    DescType expected;
    OSErr err;
};

class ScriptingInsertion : public ScriptingEvent, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(ScriptingInsertion, ReadsTheLocation) {
    const LocationCase& c = GetParam();
    // "Every item" resolves to several objects, which can't serve as one place to insert at, hence
    // the error in that case.
    PutLocation(ItemAt(c.ofAll ? Code(typeAbsoluteOrdinal, kAEAll) : Long(2)), c.position);
    CAppleEvent event(&fEvent, &fReply, 0);
    // Starts as null so that the disposal at the end is valid in the cases that raise an error
    // before a token is stored.
    AEDesc token = {typeNull, nullptr};
    DescType position = 0;
    EXPECT_EQ(Raised([&] { event.GetInsertionLoc(true, &token, &position); }), c.err);
    if (c.err == noErr) {
        EXPECT_EQ(position, c.expected);
        EXPECT_EQ(CAppleEventObject::TokenToPtr(&token), fApp.Item(2));
    }
    AEDisposeDesc(&token);
}

// A location without a position falls back to the beginning. A code that is not one of the known
// positions is reported as corrupt data and not replaced by the default.
INSTANTIATE_TEST_SUITE_P(Positions, ScriptingInsertion,
                         ::testing::Values(LocationCase{"no kpos", 0, false, kAEBeginning, noErr},
                                           LocationCase{"before", kAEBefore, false, kAEBefore, noErr},
                                           LocationCase{"after", kAEAfter, false, kAEAfter, noErr},
                                           LocationCase{"replacing", kAEReplace, false, kAEReplace, noErr},
                                           LocationCase{"at the end", kAEEnd, false, kAEEnd, noErr},
                                           LocationCase{"another position", 'wxyz', false, 0, errAECorruptData},
                                           LocationCase{"a list of objects", kAEEnd, true, 0,
                                                        errAENotASingleObject}));

TEST_F(ScriptingEvent, ALocationInTheApplicationHasANullToken) {
    // A null object stands for the application itself, so there is nothing to resolve and the
    // token stays null.
    PutLocation(AEDesc{typeNull, nullptr}, kAEEnd);
    CAppleEvent event(&fEvent, &fReply, 0);
    AEDesc token = {typeNull, nullptr};
    DescType position = 0;
    event.GetInsertionLoc(true, &token, &position);
    EXPECT_EQ(token.descriptorType, typeNull);
    EXPECT_EQ(position, kAEEnd);
}

TEST_F(ScriptingEvent, AnAbsentLocationFailsOnlyWhenRequired) {
    CAppleEvent event(&fEvent, &fReply, 0);
    AEDesc token = {typeNull, nullptr};
    DescType position = 'none';
    // The first argument says whether the location is required. With false an absent one leaves a
    // null token, and with true it raises an error.
    event.GetInsertionLoc(false, &token, &position);
    EXPECT_EQ(token.descriptorType, typeNull);
    EXPECT_EQ(Raised([&] { event.GetInsertionLoc(true, &token, &position); }), errAEDescNotFound);
}

TEST_F(ScriptingEvent, CreatingAtALocationReachesItsObjectOrContainer) {
    AEDesc event = NewEvent(kAECoreSuite, kAECreateElement);
    DescType created = kNoteClass;
    AEPutParamPtr(&event, keyAEObjectClass, typeType, &created, sizeof created);
    // PutLocation writes into fEvent, so the new event is swapped in. TearDown then disposes of
    // the create event, and the last line here of the one SetUp made.
    std::swap(event, fEvent);
    PutLocation(ItemAt(Long(3)), kAEEnd);
    // At the end of item 3 means inside it, so item 3 itself is asked to create the note.
    EXPECT_EQ(CAppleEventObject::GenericInsertionHandler(&fEvent, &fReply, 0), noErr);
    EXPECT_EQ(fApp.Item(3)->createdClass, kNoteClass);
    EXPECT_EQ(fApp.Item(3)->createdAt, kAEEnd);
    // Before an object is within its container: the application, here.
    PutLocation(ItemAt(Long(3)), kAEBefore);
    EXPECT_EQ(CAppleEventObject::GenericInsertionHandler(&fEvent, &fReply, 0), errAEEventNotHandled);
    // One entry only: the first event went to item 3 and the second to the application, which
    // noted it and declined.
    EXPECT_EQ(fApp.handled, std::vector<AEEventID>{kAECreateElement});
    AEDisposeDesc(&event);
}

TEST_F(ScriptingEvent, ListsBecomeArraysOfTheirValues) {
    AEDesc list;
    CAppleEventObject::CreateList(&list);
    // The order matters, not the size: the array must keep 3, 1, 4 as listed.
    for (SInt32 n : {3, 1, 4}) {
        AEDesc item = Long(n);
        CAppleEventObject::AppendDesc(&list, &item);
        AEDisposeDesc(&item);
    }
    Put('nums', list);
    Put('text', CText("abc"));
    CAppleEvent event(&fEvent, &fReply, 0);
    // The caller owns the array returned, so it goes straight into a unique_ptr.
    std::unique_ptr<CArray> numbers(event.ExtractFromDescList('nums', typeSInt32, sizeof(SInt32)));
    ASSERT_EQ(numbers->GetNumItems(), 3);
    SInt32 value = 0;
    // Array items are counted from 1, so item 3 is the last value, 4.
    numbers->GetArrayItem(&value, 3);
    EXPECT_EQ(value, 4);
    // The values are 4 bytes long, so an element size of 2 is refused. The delete matters only if
    // the call wrongly returns an array.
    EXPECT_EQ(Raised([&] { delete event.ExtractFromDescList('nums', typeSInt32, 2); }), errAETypeError);
}

struct InteractionCase {
    SInt32 level;
    bool canInteract;
    bool permitted;
};

class ScriptingInteraction : public ScriptingEvent, public ::testing::WithParamInterface<InteractionCase> {};

TEST_P(ScriptingInteraction, FollowsTheSendersLevel) {
    // The level travels as an attribute of the event, not as a parameter, and is set before the
    // event is wrapped.
    ASSERT_EQ(AEPutAttributePtr(&fEvent, keyInteractLevelAttr, typeSInt32, &GetParam().level, 4), noErr);
    CAppleEvent event(&fEvent, &fReply, 0);
    EXPECT_EQ(event.InteractionPermitted(GetParam().canInteract), GetParam().permitted);
}

// The sender's level decides at both ends: "never" refuses a handler that could interact, and
// "always" permits one that says it can't. Only "can interact" follows the handler's own answer.
INSTANTIATE_TEST_SUITE_P(Levels, ScriptingInteraction,
                         ::testing::Values(InteractionCase{kAENeverInteract, true, false},
                                           InteractionCase{kAENeverInteract, false, false},
                                           InteractionCase{kAECanInteract, true, true},
                                           InteractionCase{kAECanInteract, false, false},
                                           InteractionCase{kAEAlwaysInteract, false, true}));

// A user who lets the program interact, or not, and is asked how often.
class CountingPolicy : public InteractionPolicy {
public:
    // Picks the alert's refusal item, so an alert raised during a test is answered without a
    // person at the screen.
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
    bool AllowInteraction() override {
        // Refusals are counted too, which lets the test tell a repeated question from a remembered
        // answer.
        ++asked;
        return allow;
    }
    bool allow = false;
    int asked = 0;
};

TEST_F(ScriptingEvent, LeaveToInteractIsAskedForUntilGivenWhileInFront) {
    CountingPolicy user;
    SetInteractionPolicy(&user);
    // The background flag is global, so its value is saved here and put back before the test ends.
    bool wasBehind = gInBackground;
    CAppleEvent event(&fEvent, &fReply, 0);
    // A refusal isn't remembered: the user is asked here and again on the next call.
    EXPECT_EQ(event.RequestInteraction(kAEDefaultTimeout), errAENoUserInteraction);
    user.allow = true;
    EXPECT_EQ(event.RequestInteraction(kAEDefaultTimeout), noErr);
    EXPECT_EQ(event.RequestInteraction(kAEDefaultTimeout), noErr);
    // Three requests but two questions: the second was granted, and while the program is in front
    // the third relies on that leave.
    EXPECT_EQ(user.asked, 2);
    // Behind another program it must ask again.
    gInBackground = true;
    EXPECT_EQ(event.RequestInteraction(kAEDefaultTimeout), noErr);
    EXPECT_EQ(user.asked, 3);
    gInBackground = wasBehind;
    // The policy is a local variable, so it must be withdrawn before this function returns.
    SetInteractionPolicy(nullptr);
}

} // namespace
} // namespace objectmodel
