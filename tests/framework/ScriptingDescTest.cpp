// The descriptor helpers: reading values with their failure codes, coercing
// to requested types, and walking values that may be lists.
#include "tests/framework/ObjectModelFixture.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/scripting/CWatchDesc.h"

namespace objectmodel {
namespace {

using D = CAppleEventObject;

// Runs the action and returns the code of the LException it throws, or 0 when it throws none.
// Exceptions of other types pass through and fail the test.
template <typename Action> SInt32 Raised(Action action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

class ScriptingDesc : public ObjectModelTest {
protected:
    // A list of the given descriptors, which it takes over.
    static AEDesc ListOf(std::initializer_list<AEDesc> items) {
        AEDesc list;
        D::CreateList(&list);
        // The loop's copy shares its data with the descriptor passed in, so disposing of it after
        // appending releases the caller's descriptor. This lets lists be nested from temporaries,
        // as ListOf({ListOf(...)}).
        for (AEDesc item : items) {
            D::AppendDesc(&list, &item);
            AEDisposeDesc(&item);
        }
        return list;
    }
};

TEST_F(ScriptingDesc, ReadersCoerceOrFail) {
    AEDesc number = CText("42");
    // The watch disposes of the descriptor at the end of the scope, also when a failed check
    // leaves the test early.
    CWatchDesc watchNumber(number);
    EXPECT_EQ(D::GetDescLong(&number), 42);
    AEDesc text = CText("not a number");
    CWatchDesc watchText(text);
    EXPECT_EQ(Raised([&] { D::GetDescLong(&text); }), errAETypeError);
    // Exact sizes only for raw data; a 'type' key for properties.
    SInt32 value;
    // The text is 12 bytes long and the buffer 4, and GetDescData demands an exact match, so it
    // raises an error instead of cutting the data.
    EXPECT_EQ(Raised([&] { D::GetDescData(&text, &value, sizeof value); }), errAECorruptData);
    EXPECT_EQ(Raised([&] { D::GetProperty(&text); }), errAETypeError);
    AEDesc key = Code(typeType, pName);
    CWatchDesc watchKey(key);
    EXPECT_EQ(D::GetProperty(&key), DescType(pName));

    AEDesc yes;
    D::CreateBooleanDesc(true, &yes);
    CWatchDesc watchYes(yes);
    EXPECT_EQ(AEGetDescDataSize(&yes), 1);
    EXPECT_TRUE(D::GetDescBoolean(&yes));
}

TEST_F(ScriptingDesc, StringsAreCutToTheirRoom) {
    std::string longText(300, 'x');
    AEDesc text = CText(longText.c_str());
    CWatchDesc watch(text);
    // Room for a length byte and 299 characters, so the larger limit asked for below still fits
    // the buffer.
    unsigned char out[300];
    D::GetDescString(&text, out, 10);
    EXPECT_EQ(out[0], 10);
    D::GetDescString(&text, out, 299);
    EXPECT_EQ(out[0], 255);  // a counted string holds no more
    // With false the result is a zero-terminated string and not a counted one; the limit of 5
    // counts characters without the closing zero.
    D::GetDescAnyString(&text, out, 5, false);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "xxxxx");
}

TEST_F(ScriptingDesc, UnicodeTextRoundTripsAndEmptyTextIsNoText) {
    AEDesc desc;
    D::CreateUnicodeStringDesc(Text("Grüße"), &desc);
    CWatchDesc watch(desc);
    EXPECT_EQ(desc.descriptorType, typeUnicodeText);
    // Five characters of two bytes each in UTF-16; the umlaut and the sharp s take one unit
    // apiece.
    EXPECT_EQ(AEGetDescDataSize(&desc), 10);
    EXPECT_EQ(Utf8(D::GetDescTCFString(&desc)), "Grüße");

    AEDesc empty;
    D::CreateUnicodeStringDesc(TCFString(), &empty);
    CWatchDesc watchEmpty(empty);
    TCFString kept = Text("kept");
    // This form reports missing text by returning false and leaves the caller's string alone, so
    // it can hold a default. The form without a second argument raises an error for the same
    // descriptor.
    EXPECT_FALSE(D::GetDescTCFString(&empty, kept));
    EXPECT_EQ(Utf8(kept), "kept");
    EXPECT_EQ(Raised([&] { D::GetDescTCFString(&empty); }), errAETypeError);
}

TEST_F(ScriptingDesc, FileURLsNameFiles) {
    const char url[] = "file:///tmp/some%20file.txt";
    // The size leaves out the closing zero of the array, which is not part of the URL.
    AEDesc desc = Desc(typeFileURL, url, Size(sizeof url - 1));
    CWatchDesc watch(desc);
    TFSSpec spec;
    ASSERT_TRUE(D::GetDescTFSSpec(&desc, spec));
    EXPECT_EQ(Utf8(spec.GetName()), "some file.txt");
    AEDesc text = CText("/tmp/x");
    CWatchDesc watchText(text);
    // Plain text is not taken for a file, even when it looks like a path.
    EXPECT_FALSE(D::GetDescTFSSpec(&text, spec));
}

struct CoercionCase {
    const char* what;
    std::vector<DescType> requested;  // empty: a null request; one: a 'type'
    DescType expected;
    bool coerced;
};

class ScriptingCoercion : public ScriptingDesc, public ::testing::WithParamInterface<CoercionCase> {};

TEST_P(ScriptingCoercion, TakesTheFirstTypeThatWorks) {
    const CoercionCase& c = GetParam();
    // Stays a null descriptor when the case lists no types, which stands for a request that
    // doesn't care.
    AEDesc requested = {typeNull, nullptr};
    if (c.requested.size() == 1) {
        requested = Code(typeType, c.requested[0]);
    } else if (!c.requested.empty()) {
        D::CreateList(&requested);
        for (DescType type : c.requested) {
            AEDesc item = Code(typeType, type);
            D::AppendDesc(&requested, &item);
            AEDisposeDesc(&item);
        }
    }
    CWatchDesc watchRequest(requested);
    AEDesc value;
    D::CreateUnicodeStringDesc(Text("12"), &value);
    CWatchDesc watchValue(value);
    // The value is converted in place. When no requested type works the call returns false and the
    // value keeps its Unicode type.
    EXPECT_EQ(D::CoerceDescList(&requested, &value), c.coerced);
    EXPECT_EQ(value.descriptorType, c.expected);
}

// The text "12" can become a number but not a rectangle. So the pair of rectangle and integer
// falls through to the integer, and the rectangle alone fails. typeBest accepts the value as it
// is, so the typeChar after it is not reached.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScriptingCoercion,
    ::testing::Values(CoercionCase{"none", {}, typeUnicodeText, true},
                      CoercionCase{"text", {typeChar}, typeChar, true},
                      CoercionCase{"best first", {typeBest, typeChar}, typeUnicodeText, true},
                      CoercionCase{"the first possible", {typeQDRectangle, typeSInt32}, typeSInt32, true},
                      CoercionCase{"nothing possible", {typeQDRectangle}, typeUnicodeText, false}));

TEST_F(ScriptingDesc, ARequestOfAnotherKindFails) {
    // A request must be null, a type or a list of types; text fits none of these, even when it
    // spells a type code.
    AEDesc requested = CText("TEXT"), value = Long(1);
    CWatchDesc w1(requested), w2(value);
    EXPECT_EQ(Raised([&] { D::CoerceDescList(&requested, &value); }), errAETypeError);
}

// Each item's text doubled.
void Double(const AEDesc* item, void*, AEDesc* result) {
    std::string text = DescText(*item);
    text += text;
    D::CreateDesc(typeChar, text.data(), long(text.size()), result);
}

void Note(const AEDesc* item, void* refCon) {
    static_cast<std::string*>(refCon)->append(DescText(*item));
}

void FailOnB(const AEDesc* item, void*, AEDesc* result) {
    // Fails before a result is made, so MapDesc is interrupted after "a" has been mapped and
    // before "b" has.
    if (DescText(*item) == "b") Fail(-50);
    Double(item, nullptr, result);
}

TEST_F(ScriptingDesc, MappingKeepsTheShapeOfNestedLists) {
    AEDesc nested = ListOf({ListOf({CText("a"), CText("b")}), ListOf({CText("c"), CText("d")})});
    CWatchDesc watch(nested);
    AEDesc mapped = {typeNull, nullptr};
    D::MapDesc(&nested, Double, nullptr, &mapped);
    CWatchDesc watchMapped(mapped);
    long count = 0;
    D::CountItems(&mapped, &count);
    // DescText below joins the leaves with commas and hides the nesting, so the outer count and
    // the type of the second item are checked separately.
    EXPECT_EQ(count, 2);
    AEDesc second;
    D::GetNthDesc(&mapped, 2, typeWildCard, &second);
    EXPECT_EQ(second.descriptorType, typeAEList);
    AEDisposeDesc(&second);
    EXPECT_EQ(DescText(mapped), "aa,bb,cc,dd");

    std::string seen;
    // Note is called for each leaf in order and not for the inner lists, so the letters arrive as
    // one run.
    D::ApplyDesc(&nested, Note, &seen);
    EXPECT_EQ(seen, "abcd");

    AEDesc partial = {typeNull, nullptr};
    EXPECT_EQ(Raised([&] { D::MapDesc(&nested, FailOnB, nullptr, &partial); }), -50);
    // The result is not handed over half filled: after the failure the caller's descriptor is
    // still null and needs no disposal.
    EXPECT_EQ(partial.descriptorType, typeNull);
}

TEST_F(ScriptingDesc, AWatchedDescriptorIsDisposedOfUnlessKept) {
    AEDesc watched = CText("gone"), kept = CText("kept");
    {
        // One watch takes a reference and the other a pointer; both act on the caller's variable,
        // which is why watched reads as null after the block.
        CWatchDesc a(watched), b(&kept);
        b.Keep();
    }
    EXPECT_EQ(watched.descriptorType, typeNull);
    EXPECT_EQ(kept.descriptorType, typeChar);
    // Keep left this descriptor to the test, so it must be disposed of by hand.
    AEDisposeDesc(&kept);
}

} // namespace
} // namespace objectmodel
