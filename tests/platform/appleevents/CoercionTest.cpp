// Coercion between text forms, numbers, codes and booleans, records, geometry
// and file references; installed handlers come first.
#include "AEFixture.h"

#include "carbon/processes/FrontProcess.h"
#include "files/Files.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using Coercion = AETest;

// Copies the value's own bytes in host order, the layout the coercion table uses for numbers and
// codes.
template <typename T> std::vector<UInt8> Raw(T value) {
    std::vector<UInt8> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The table wraps its literals in std::string to reach this overload. A bare literal would pick
// the template instead, with T deduced as a pointer, and the bytes of the address would be copied
// in place of the text.
std::vector<UInt8> Raw(const std::string& text) { return std::vector<UInt8>(text.begin(), text.end()); }

// Each UTF-16 unit takes two bytes in host order, without a byte order mark. U+1F600 needs a
// surrogate pair and so gives four bytes.
std::vector<UInt8> Utxt(const std::u16string& text) {
    std::vector<UInt8> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// One row of the coercion table. The expected bytes are compared only when status is noErr, so
// failing rows leave them empty.
struct Case {
    const char* name;
    DescType from;
    std::vector<UInt8> data;
    DescType to;
    OSErr status;
    std::vector<UInt8> expected;
};

TEST_F(Coercion, BuiltInCoercionsOfPlainValues) {
    // Two kinds of refusal are kept apart. Data whose size cannot fit its source type, such as a
    // long of two bytes, is errAECorruptData; a value with no counterpart in the target type is
    // errAECoercionFail, as with 40000, which is above the 32767 a short can hold. Conversion to
    // an integer rounds, so 2.6 gives 3 and not 2. Text may have blanks around a number, but "4x"
    // is refused as a whole and does not become 4.
    const Case cases[] = {
        // Text forms: Mac Roman, UTF-8 and UTF-16 in host order.
        {"roman to utf8", typeChar, {'c', 0x8E}, typeUTF8Text, noErr, {'c', 0xC3, 0xA9}},
        {"utf8 to utxt", typeUTF8Text, {'c', 0xC3, 0xA9}, typeUnicodeText, noErr, Utxt(u"c\u00E9")},
        {"utxt to roman", typeUnicodeText, Utxt(u"c\u00E9"), typeChar, noErr, {'c', 0x8E}},
        {"utxt without a roman byte", typeUnicodeText, Utxt(u"a\u4E00"), typeChar, noErr, Raw(std::string("a?"))},
        {"astral utxt to utf8", typeUnicodeText, Utxt(u"\U0001F600"), typeUTF8Text, noErr, {0xF0, 0x9F, 0x98, 0x80}},
        {"bad utf8", typeUTF8Text, {0xC3}, typeUnicodeText, errAECoercionFail, {}},
        {"overlong utf8", typeUTF8Text, {0xC0, 0xAF}, typeUnicodeText, errAECoercionFail, {}},
        {"odd utxt", typeUnicodeText, {'a'}, typeChar, errAECorruptData, {}},
        {"intl text", typeIntlText, {0, 0, 0, 0, 'h', 'i'}, typeChar, noErr, Raw(std::string("hi"))},
        // Numbers among themselves and from and to text.
        {"long to shor", typeSInt32, Raw(SInt32(-5)), typeSInt16, noErr, Raw(SInt16(-5))},
        {"long too big for shor", typeSInt32, Raw(SInt32(40000)), typeSInt16, errAECoercionFail, {}},
        {"negative to magn", typeSInt32, Raw(SInt32(-1)), typeUInt32, errAECoercionFail, {}},
        {"magn to long", typeUInt32, Raw(UInt32(7)), typeSInt32, noErr, Raw(SInt32(7))},
        {"doub to long rounds", typeIEEE64BitFloatingPoint, Raw(2.6), typeSInt32, noErr, Raw(SInt32(3))},
        {"long to doub", typeSInt32, Raw(SInt32(3)), typeIEEE64BitFloatingPoint, noErr, Raw(3.0)},
        {"sing to doub", typeIEEE32BitFloatingPoint, Raw(0.5f), typeIEEE64BitFloatingPoint, noErr, Raw(0.5)},
        {"text to long", typeChar, Raw(std::string(" 42 ")), typeSInt32, noErr, Raw(SInt32(42))},
        {"text to doub", typeChar, Raw(std::string("-1.5")), typeIEEE64BitFloatingPoint, noErr, Raw(-1.5)},
        {"text not a number", typeChar, Raw(std::string("4x")), typeSInt32, errAECoercionFail, {}},
        {"long to text", typeSInt32, Raw(SInt32(-12)), typeChar, noErr, Raw(std::string("-12"))},
        {"short long", typeSInt32, {1, 2}, typeChar, errAECorruptData, {}},
        // Codes, to and from text of four characters.
        {"enum to type", typeEnumerated, Raw(FourCharCode('bgng')), typeType, noErr, Raw(FourCharCode('bgng'))},
        {"type to text", typeType, Raw(FourCharCode('cwin')), typeChar, noErr, Raw(std::string("cwin"))},
        {"text to enum", typeChar, Raw(std::string("yes ")), typeEnumerated, noErr, Raw(FourCharCode('yes '))},
        {"long text to enum", typeChar, Raw(std::string("maybe")), typeEnumerated, errAECoercionFail, {}},
        {"short enum", typeEnumerated, {'a', 'b'}, typeType, errAECorruptData, {}},
        // Booleans.
        {"true to bool", typeTrue, {}, typeBoolean, noErr, {1}},
        {"fals to bool", typeFalse, {}, typeBoolean, noErr, {0}},
        {"long 1 to bool", typeSInt32, Raw(SInt32(1)), typeBoolean, noErr, {1}},
        {"long 2 to bool", typeSInt32, Raw(SInt32(2)), typeBoolean, errAECoercionFail, {}},
        {"text to bool", typeChar, Raw(std::string("False")), typeBoolean, noErr, {0}},
        {"bool to text", typeBoolean, {1}, typeChar, noErr, Raw(std::string("true"))},
        {"bool to long", typeBoolean, {1}, typeSInt32, noErr, Raw(SInt32(1))},
        // Nothing else.
        {"long to QDpt", typeSInt32, Raw(SInt32(1)), typeQDPoint, errAECoercionFail, {}},
        {"unknown type", 'xxxx', {1}, typeChar, errAECoercionFail, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc result;
        // A wrong status ends the whole test here, so rows after it are not run; the trace names
        // the row that failed.
        ASSERT_EQ(AECoercePtr(c.from, c.data.data(), Size(c.data.size()), c.to, &result), c.status);
        if (c.status != noErr) {
            // A failed coercion has to hand back a null handle, which is why this branch can go on
            // to the next row without disposing of anything.
            EXPECT_EQ(result.dataHandle, nullptr);
            continue;
        }
        EXPECT_EQ(result.descriptorType, c.to);
        EXPECT_EQ(Bytes(result), c.expected);
        AEDisposeDesc(&result);
    }
}

// Asking for the type a descriptor already has, or for either wildcard, keeps its type: typeBest
// on an enumerated value still gives typeEnumerated.
TEST_F(Coercion, SameTypeOrWildcardIsACopy) {
    AEDesc desc = Code(typeEnumerated, 'abcd');
    for (DescType to : {DescType(typeEnumerated), DescType(typeWildCard), DescType(typeBest)}) {
        AEDesc result;
        ASSERT_EQ(AECoerceDesc(&desc, to, &result), noErr);
        EXPECT_EQ(result.descriptorType, DescType(typeEnumerated));
        // A separate handle means the result has its own data, so source and result must each be
        // disposed of.
        EXPECT_NE(result.dataHandle, desc.dataHandle);
        AEDisposeDesc(&result);
    }
    AEDisposeDesc(&desc);
}

TEST_F(Coercion, RecordLikeDescriptorsBecomeRecordsAndBack) {
    AEDesc container, key, spec;
    AEInitializeDesc(&container);
    key = Long(1);
    // The true asks for the inputs to be disposed of once the specifier is built, so container and
    // key are missing from the cleanup at the end.
    ASSERT_EQ(CreateObjSpecifier(cWindow, &container, formAbsolutePosition, &key, true, &spec), noErr);
    AERecord record;
    ASSERT_EQ(AECoerceDesc(&spec, typeAERecord, &record), noErr);
    EXPECT_EQ(record.descriptorType, DescType(typeAERecord));
    DescType form = 0;
    Size size = 0;
    // Reading the key form back through the record shows that the coercion kept the specifier's
    // items under their keywords.
    ASSERT_EQ(AEGetKeyPtr(&record, keyAEKeyForm, typeEnumerated, nullptr, &form, 4, &size), noErr);
    EXPECT_EQ(form, DescType(formAbsolutePosition));

    // An insertion location arrives as a record and is read as one.
    ASSERT_EQ(AEPutKeyPtr(&record, keyAEPosition, typeEnumerated, "gnbg", 4), noErr);
    AEDesc location, back;
    ASSERT_EQ(AECoerceDesc(&record, typeInsertionLoc, &location), noErr);
    EXPECT_EQ(location.descriptorType, DescType(typeInsertionLoc));
    ASSERT_EQ(AECoerceDesc(&location, typeAERecord, &back), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&back, &count), noErr);
    // The specifier brought four items, its class, container, form and data, and the position put
    // in above makes five. The trip through typeInsertionLoc must neither drop nor add any.
    EXPECT_EQ(count, 5);

    AEDesc text;
    // Being like a record does not make a specifier readable as text. The result needs no disposal
    // because the coercion failed.
    EXPECT_EQ(AECoerceDesc(&spec, typeChar, &text), errAECoercionFail);
    for (AEDesc* d : {&spec, &record, &location, &back}) AEDisposeDesc(d);
}

TEST_F(Coercion, ListsOfNumbersBecomePointsAndRectanglesAndBack) {
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    // Index 0 appends, so the list keeps the order left, top, right, bottom.
    for (SInt32 v : {10, 20, 110, 220}) AEPutPtr(&list, 0, typeSInt32, &v, 4);
    AEDesc rect;
    ASSERT_EQ(AECoerceDesc(&list, typeQDRectangle, &rect), noErr);
    Rect r;
    // The size must match before the bytes are copied into r, or fields could be left unset. The
    // checks go by field name, since a Rect does not store its fields in the order of the list.
    ASSERT_EQ(AEGetDescDataSize(&rect), Size(sizeof r));
    AEGetDescData(&rect, &r, sizeof r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 220);

    AEDesc again;
    ASSERT_EQ(AECoerceDesc(&rect, typeAEList, &again), noErr);
    SInt32 third = 0;
    Size size = 0;
    // The rectangle unpacks in the same order it was read, so item 3 is the right edge, 110.
    ASSERT_EQ(AEGetNthPtr(&again, 3, typeSInt32, nullptr, nullptr, &third, 4, &size), noErr);
    EXPECT_EQ(third, 110);

    AEDesc point;
    // A point takes exactly two numbers; the four still in the list are refused instead of being
    // cut short.
    EXPECT_EQ(AECoerceDesc(&list, typeQDPoint, &point), errAECoercionFail);
    // Later items move down after a deletion, so deleting item 1 twice removes 10 and then 20,
    // leaving 110 and 220.
    AEDeleteItem(&list, 1);
    AEDeleteItem(&list, 1);
    ASSERT_EQ(AECoerceDesc(&list, typeQDPoint, &point), noErr);
    Point p;
    AEGetDescData(&point, &p, sizeof p);
    // The list gives the horizontal coordinate first, so 110 becomes h and 220 becomes v.
    EXPECT_EQ(p.h, 110);
    EXPECT_EQ(p.v, 220);
    for (AEDesc* d : {&list, &rect, &again, &point}) AEDisposeDesc(d);
}

// Handles data by pointer. Adding refCon to the doubled value makes the result show both that this
// handler ran and that it was given the number it was installed with.
OSErr DoublingPtrHandler(DescType, const void* dataPtr, Size dataSize, DescType toType, SRefCon refCon,
                         AEDesc* result) {
    if (dataSize != 4) return errAECoercionFail;
    SInt32 value;
    std::memcpy(&value, dataPtr, 4);
    value = value * 2 + SInt32(refCon);
    return AECreateDesc(toType, &value, 4, result);
}

// Returns a status of its own, so the test can tell this handler's failure from the
// errAECoercionFail of a built-in refusal.
OSErr FailingDescHandler(const AEDesc*, DescType, SRefCon, AEDesc*) { return -4242; }

TEST_F(Coercion, InstalledHandlersComeFirst) {
    AEDesc number = Long(5);
    AEDesc result;
    AECoercionHandlerUPP doubling = NewAECoercePtrUPP(DoublingPtrHandler);
    // The last two arguments say that the handler takes a pointer, not a descriptor, and that it
    // goes into the application's table, not the system's.
    ASSERT_EQ(AEInstallCoercionHandler(typeSInt32, typeUInt32, doubling, 1, false, false), noErr);
    ASSERT_EQ(AECoerceDesc(&number, typeUInt32, &result), noErr);
    // 5 * 2 + 1 is 11, where the plain conversion would have kept 5.
    EXPECT_EQ(LongOf(result), 11);
    AEDisposeDesc(&result);

    AECoercionHandlerUPP got = nullptr;
    SRefCon refCon = 0;
    // Starts as true so that the false expected below proves the call wrote to it.
    Boolean isDesc = true;
    ASSERT_EQ(AEGetCoercionHandler(typeSInt32, typeUInt32, &got, &refCon, &isDesc, false), noErr);
    EXPECT_EQ(got, doubling);
    EXPECT_EQ(refCon, 1);
    EXPECT_FALSE(isDesc);

    // A handler for any type, and a handler's failure stands.
    AECoercionHandlerUPP failing = NewAECoerceDescUPP(FailingDescHandler);
    ASSERT_EQ(AEInstallCoercionHandler(typeWildCard, typeChar, failing, 0, true, false), noErr);
    // The built-in conversion could turn 5 into text, but it is not tried once an installed
    // handler has failed.
    EXPECT_EQ(AECoerceDesc(&number, typeChar, &result), -4242);

    ASSERT_EQ(AERemoveCoercionHandler(typeWildCard, typeChar, failing, false), noErr);
    // The first removal took the entry out, so the second finds nothing.
    EXPECT_EQ(AERemoveCoercionHandler(typeWildCard, typeChar, failing, false), errAEHandlerNotFound);
    // With the handler gone the built-in conversion answers again, so installing had only covered
    // it.
    ASSERT_EQ(AECoerceDesc(&number, typeChar, &result), noErr);
    EXPECT_EQ(String(result), "5");
    AEDisposeDesc(&result);
    AEDisposeDesc(&number);
}

// Gives each case a real file in a fresh folder. The file name holds an accented letter and a
// space, so a URL for it is right only if both are percent-encoded.
class FileCoercion : public AETest {
protected:
    void SetUp() override {
        AETest::SetUp();
        // mkdtemp writes the folder's final name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char folder[] = "/tmp/kavor-ae-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        fFolder = folder;
        fPath = fFolder + "/caf\xC3\xA9 file.txt";
        // The temporary stream is closed at the end of the statement, so the file is on disk
        // before the test body starts.
        std::ofstream(fPath) << "x";
    }
    void TearDown() override {
        // The file goes first, because rmdir refuses a folder that is not empty.
        std::remove(fPath.c_str());
        rmdir(fFolder.c_str());
        AETest::TearDown();
    }
    // The two UTF-8 bytes of the accented letter become %C3%A9 and the space becomes %20. The
    // round trips compare text exactly, so the manager has to write its hex digits in capitals
    // too.
    std::string URL() const { return "file://" + fFolder + "/caf%C3%A9%20file.txt"; }

    std::string fFolder;
    std::string fPath;
};

TEST_F(FileCoercion, FileURLsMeetFSRefsFSSpecsAndAliases) {
    std::string url = URL();
    AEDesc ref;
    ASSERT_EQ(AECoercePtr(typeFileURL, url.data(), Size(url.size()), typeFSRef, &ref), noErr);
    ASSERT_EQ(AEGetDescDataSize(&ref), Size(sizeof(FSRef)));
    FSRef fsRef;
    AEGetDescData(&ref, &fsRef, sizeof fsRef);
    UInt8 path[1024];
    // The path is compared in its UTF-8 form, which shows that the percent escapes were decoded on
    // the way in.
    ASSERT_EQ(FSRefMakePath(&fsRef, path, sizeof path), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), fPath);

    // Each form must lead back to the very same URL. The typeFSRef row is a plain copy, so it
    // checks the step from FSRef to URL by itself.
    for (DescType through : {DescType(typeFSS), DescType(typeAlias), DescType(typeFSRef)}) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&through), 4));
        AEDesc middle, back;
        ASSERT_EQ(AECoerceDesc(&ref, through, &middle), noErr);
        ASSERT_EQ(AECoerceDesc(&middle, typeFileURL, &back), noErr);
        EXPECT_EQ(String(back), url);
        AEDisposeDesc(&middle);
        AEDisposeDesc(&back);
    }
    AEDisposeDesc(&ref);
}

TEST_F(FileCoercion, AFileURLIsReadByItsSizeAndMustBeAbsolute) {
    std::string url = URL();
    // What follows the URL's size is not part of it.
    std::string longer = url + "/more";
    AEDesc ref;
    // Only url.size() bytes are offered although more follow in memory. Reading on would look for
    // "/more" below a plain file and fail.
    ASSERT_EQ(AECoercePtr(typeFileURL, longer.data(), Size(url.size()), typeFSRef, &ref), noErr);
    AEDisposeDesc(&ref);

    struct Bad {
        std::string text;
        OSErr status;
    };
    // Text that is not an absolute file URL is errAETypeError, while a well-formed URL whose file
    // does not exist is fnfErr. The length 14 is needed to keep the embedded zero byte: 11
    // characters, the zero and "/x".
    const Bad bad[] = {{fPath, errAETypeError},
                       {"http://example.com/x", errAETypeError},
                       {std::string("file:///tmp\0/x", 14), errAETypeError},
                       {"", errAETypeError},
                       {"file://" + fFolder + "/missing", fnfErr}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(AECoercePtr(typeFileURL, b.text.data(), Size(b.text.size()), typeFSRef, &ref), b.status);
    }
    // Five bytes are not the size of an FSRef, so the data is corrupt before any file is looked
    // for.
    EXPECT_EQ(AECoercePtr(typeFSRef, "short", 5, typeFileURL, &ref), errAECorruptData);
    // The URL's data is text, yet typeFileURL is not one of the text forms and does not coerce to
    // typeChar.
    EXPECT_EQ(AECoercePtr(typeFileURL, url.data(), Size(url.size()), typeChar, &ref), errAECoercionFail);
}

} // namespace
