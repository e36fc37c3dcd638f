// Apple events carry their class, id, address and ids as attributes, and
// parameters that are read coerced; 'miss' names a required parameter that
// was never read.
#include "AEFixture.h"

#include "carbon/processes/FrontProcess.h"

namespace {

using EventParameters = AETest;

// Builds the event the tests below start from, addressed to this process, with return id 77 and
// transaction id 5 so both can be checked later. The address descriptor is disposed of here
// although the event is still in use: the event holds its own copy, which the first test reads
// back. The caller must dispose of the returned event.
AppleEvent MakeEvent(AEEventClass eventClass = 'core', AEEventID eventID = 'setd') {
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc address;
    EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address), noErr);
    AppleEvent event;
    EXPECT_EQ(AECreateAppleEvent(eventClass, eventID, &address, 77, 5, &event), noErr);
    AEDisposeDesc(&address);
    return event;
}

TEST_F(EventParameters, AttributesOfANewEvent) {
    AppleEvent event = MakeEvent();
    EXPECT_EQ(event.descriptorType, DescType(typeAppleEvent));
    FourCharCode code = 0;
    Size size = 0;
    DescType type = 0;
    ASSERT_EQ(AEGetAttributePtr(&event, keyEventClassAttr, typeType, &type, &code, 4, &size), noErr);
    EXPECT_EQ(code, FourCharCode('core'));
    EXPECT_EQ(size, 4);
    ASSERT_EQ(AEGetAttributePtr(&event, keyEventIDAttr, typeType, &type, &code, 4, &size), noErr);
    EXPECT_EQ(code, FourCharCode('setd'));
    SInt32 value = 0;
    // The return id is read here as a 32-bit integer and further down as a 16-bit one; attributes
    // are coerced to the type asked for, just as parameters are.
    ASSERT_EQ(AEGetAttributePtr(&event, keyReturnIDAttr, typeSInt32, &type, &value, 4, &size), noErr);
    EXPECT_EQ(value, 77);
    ASSERT_EQ(AEGetAttributePtr(&event, keyTransactionIDAttr, typeSInt32, &type, &value, 4, &size), noErr);
    EXPECT_EQ(value, 5);
    AEDesc address;
    ASSERT_EQ(AEGetAttributeDesc(&event, keyAddressAttr, typeWildCard, &address), noErr);
    EXPECT_EQ(address.descriptorType, DescType(typeProcessSerialNumber));
    AEDisposeDesc(&address);

    // Return ids made for the caller differ from one event to the next.
    AppleEvent a, b;
    ASSERT_EQ(AECreateAppleEvent('core', 'getd', nullptr, kAutoGenerateReturnID, 0, &a), noErr);
    ASSERT_EQ(AECreateAppleEvent('core', 'getd', nullptr, kAutoGenerateReturnID, 0, &b), noErr);
    SInt16 ra = 0, rb = 0;
    AEGetAttributePtr(&a, keyReturnIDAttr, typeSInt16, nullptr, &ra, 2, &size);
    AEGetAttributePtr(&b, keyReturnIDAttr, typeSInt16, nullptr, &rb, 2, &size);
    EXPECT_NE(ra, rb);
    // The constant is a request, not an id, so it must have been replaced by a real number.
    EXPECT_NE(ra, kAutoGenerateReturnID);

    // Attributes outside the standard set can be added too. The value is whatever the transaction
    // id read left behind, 5, and only its size is checked.
    ASSERT_EQ(AEPutAttributePtr(&event, 'xtra', typeSInt32, &value, 4), noErr);
    ASSERT_EQ(AESizeOfAttribute(&event, 'xtra', &type, &size), noErr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(AEGetAttributeDesc(&event, 'none', typeWildCard, &address), errAEDescNotFound);
    // This attribute is worked out from which parameters have been read, so it can be asked for
    // but not written.
    EXPECT_EQ(AEPutAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, "----", 4), errAENotModifiable);
    for (AppleEvent* e : {&event, &a, &b}) AEDisposeDesc(e);
}

TEST_F(EventParameters, ParametersAreReadCoercedAndAbsentOnesAreNotFound) {
    AppleEvent event = MakeEvent();
    AEDesc text = Text("12");
    ASSERT_EQ(AEPutParamDesc(&event, keyAEData, &text), noErr);
    AEDisposeDesc(&text);

    SInt32 value = 0;
    DescType type = 0;
    Size size = 0;
    // The stored text "12" comes out as the integer 12, and the type reported is that of the data
    // handed back, not that of the data stored.
    ASSERT_EQ(AEGetParamPtr(&event, keyAEData, typeSInt32, &type, &value, sizeof value, &size), noErr);
    EXPECT_EQ(type, DescType(typeSInt32));
    EXPECT_EQ(value, 12);
    // Here the stored form is reported: still two characters of text, so the coerced read has not
    // changed the parameter.
    ASSERT_EQ(AESizeOfParam(&event, keyAEData, &type, &size), noErr);
    EXPECT_EQ(type, DescType(typeChar));
    EXPECT_EQ(size, 2);

    AEDesc desc;
    // A parameter that is there but cannot be coerced gives a different error from one that is
    // absent, as the next two checks show.
    EXPECT_EQ(AEGetParamDesc(&event, keyAEData, typeQDPoint, &desc), errAECoercionFail);
    EXPECT_EQ(AEGetParamDesc(&event, keyDirectObject, typeWildCard, &desc), errAEDescNotFound);
    EXPECT_EQ(AEGetParamPtr(&event, keyDirectObject, typeSInt32, &type, &value, 4, &size), errAEDescNotFound);
    ASSERT_EQ(AEDeleteParam(&event, keyAEData), noErr);
    EXPECT_EQ(AEGetParamDesc(&event, keyAEData, typeWildCard, &desc), errAEDescNotFound);

    // Parameters belong to events.
    AERecord record;
    // The third argument makes a keyed record rather than a plain list. It has keys like an event,
    // but the parameter calls still refuse it because it is not one.
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    EXPECT_EQ(AEPutParamPtr(&record, keyAEData, typeSInt32, &value, 4), errAENotAppleEvent);
    AEDisposeDesc(&record);
    AEDisposeDesc(&event);
}

TEST_F(EventParameters, MissNamesTheFirstRequiredParameterNotRead) {
    AppleEvent event = MakeEvent();
    SInt32 value = 1;
    ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeSInt32, &value, 4), noErr);
    ASSERT_EQ(AEPutParamPtr(&event, keyAEData, typeSInt32, &value, 4), noErr);
    // This parameter is never read in the test; only its presence counts, until it is named
    // optional below.
    ASSERT_EQ(AEPutParamPtr(&event, keyAERequestedType, typeType, "TXET", 4), noErr);

    // Returns the error with the key, since once nothing is missed the answer is the error and the
    // key stays 0. Asking does not mark anything as read: repeated calls give the same key until a
    // parameter is read.
    auto missed = [&event]() -> std::pair<OSErr, AEKeyword> {
        AEKeyword key = 0;
        Size size = 0;
        DescType type = 0;
        OSErr err = AEGetAttributePtr(&event, keyMissedKeywordAttr, typeKeyword, &type, &key, 4, &size);
        return {err, key};
    };
    EXPECT_EQ(missed(), std::make_pair(noErr, AEKeyword(keyDirectObject)));

    // A failed read leaves the parameter unread.
    AEDesc desc;
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeQDPoint, &desc), errAECoercionFail);
    EXPECT_EQ(missed().second, AEKeyword(keyDirectObject));
    // A wildcard read succeeds with whatever type is stored and so counts as reading; the next
    // unread parameter in the order they were put is then named.
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeWildCard, &desc), noErr);
    AEDisposeDesc(&desc);
    EXPECT_EQ(missed().second, AEKeyword(keyAEData));

    // Parameters named optional by the sender are not missed.
    AEDescList optional;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &optional), noErr);
    AEKeyword requested = keyAERequestedType;
    // Index 0 appends to the list.
    ASSERT_EQ(AEPutPtr(&optional, 0, typeKeyword, &requested, 4), noErr);
    ASSERT_EQ(AEPutAttributeDesc(&event, keyOptionalKeywordAttr, &optional), noErr);
    AEDisposeDesc(&optional);
    Size size = 0;
    // The direct object and the data have now been read and the requested type is optional, so no
    // parameter is left to name.
    ASSERT_EQ(AEGetParamPtr(&event, keyAEData, typeSInt32, nullptr, &value, 4, &size), noErr);
    EXPECT_EQ(missed().first, errAEDescNotFound);

    // Putting a parameter again makes it unread again.
    ASSERT_EQ(AEPutParamPtr(&event, keyAEData, typeSInt32, &value, 4), noErr);
    EXPECT_EQ(missed().second, AEKeyword(keyAEData));

    // A copy of the event keeps what was read.
    AppleEvent copy;
    // Copied while the data is unread and the direct object read. Deleting the data from the
    // original leaves it with nothing missed, while the copy still names the data and not the
    // direct object: the read marks were copied, and the two events no longer affect each other.
    ASSERT_EQ(AEDuplicateDesc(&event, &copy), noErr);
    AEDeleteParam(&event, keyAEData);
    EXPECT_EQ(missed().first, errAEDescNotFound);
    AEKeyword key = 0;
    DescType type = 0;
    ASSERT_EQ(AEGetAttributePtr(&copy, keyMissedKeywordAttr, typeKeyword, &type, &key, 4, &size), noErr);
    EXPECT_EQ(key, AEKeyword(keyAEData));
    AEDisposeDesc(&copy);
    AEDisposeDesc(&event);
}

} // namespace
