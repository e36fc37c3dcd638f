// The program's clipboard over the system scrap: strings as 'utxt' and
// 'TEXT', the 'pcli' property that scripts get and set, and the clipboard
// window with its picture or text, across closes and the program going behind.
#include "tests/framework/AppScriptingFixture.h"

#include "base/MacMemory.h"
#include "carbon/scrap/Scrap.h"
#include "carbon/windows/Sheets.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/text/CEditText.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CScrollPane.h"

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

using namespace appscripting;

namespace {

using Bytes = std::vector<UInt8>;

// Drives the clipboard object by direct calls on gClipboard, by Apple events, and by commands,
// suspend and resume sent to the application. They all meet in the system scrap, so a test usually
// fills it with PutOnScrap, acts, and reads it back with Scrap. What a script would receive is
// read from fReply by AnswerList, which therefore has to follow a GetClipboard that succeeded.
// Scrap and AnswerList both return Flavour values in order, so a single comparison covers types,
// bytes and sequence.
constexpr DescType kClassProperty = 'pcls';

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Copies the code units in the machine's own byte order, two bytes each, with no byte order mark
// and no terminator.
Bytes Utf16(const std::u16string& text) {
    Bytes bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// Cairo hands over the PNG in pieces, so each call appends to the Bytes that closure points to.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A 30 x 20 image as PNG data. The tests put these bytes on the scrap as 'PICT' and expect them
// back unchanged.
Bytes PictureBytes() {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 20);
    Bytes png;
    cairo_surface_write_to_png_stream(image, AppendPng, &png);
    cairo_surface_destroy(image);
    return png;
}

// A descriptor of the bytes, taken over by whoever receives it.
AEDesc DescOf(DescType type, const Bytes& bytes) {
    AEDesc desc;
    EXPECT_EQ(AECreateDesc(type, bytes.data(), Size(bytes.size()), &desc), noErr);
    return desc;
}

// Each item is a typeType descriptor holding one four-character code; index 0 appends, which keeps
// the order given. The caller has to dispose of the list or pass it on.
AEDesc TypeList(std::initializer_list<DescType> types) {
    AEDesc list;
    EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    for (DescType type : types)
        EXPECT_EQ(AEPutPtr(&list, 0, typeType, &type, sizeof type), noErr);
    return list;
}

struct Flavour {
    ScrapFlavorType type;
    Bytes data;
    bool operator==(const Flavour&) const = default;
};

// What the scrap holds, in the order it was put.
std::vector<Flavour> Scrap() {
    ScrapRef scrap = nullptr;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    // Goes in as the room in info and comes out as the number of types filled in, so at most 16
    // are seen.
    UInt32 count = 16;
    ScrapFlavorInfo info[16];
    EXPECT_EQ(GetScrapFlavorInfoList(scrap, &count, info), noErr);
    std::vector<Flavour> flavours;
    for (UInt32 i = 0; i < count; ++i) {
        Size size = 0;
        EXPECT_EQ(GetScrapFlavorSize(scrap, info[i].flavorType, &size), noErr);
        // One byte more than needed, so that data() is a real address even for an empty flavour.
        // The resize below takes it off again.
        Bytes data(size_t(size) + 1);
        EXPECT_EQ(GetScrapFlavorData(scrap, info[i].flavorType, &size, data.data()), noErr);
        data.resize(size_t(size));
        flavours.push_back({info[i].flavorType, data});
    }
    return flavours;
}

void PutOnScrap(const std::vector<Flavour>& flavours) {
    // Clearing starts a new scrap and makes older references stale, so the reference is fetched
    // afterwards. With an empty list the scrap is simply left empty.
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    for (const Flavour& f : flavours)
        ASSERT_EQ(PutScrapFlavor(scrap, f.type, 0, Size(f.data.size()), f.data.data()), noErr);
}

class Clipboard : public AppScriptingTest {
protected:
    void SetUp() override {
        // Cleared before the program starts, so that it finds an empty scrap, and again after it
        // ends, so that nothing passes to the next test.
        ClearCurrentScrap();
        AppScriptingTest::SetUp();
        ASSERT_NE(gClipboard, nullptr);
    }
    void TearDown() override {
        AppScriptingTest::TearDown();
        ClearCurrentScrap();
    }

    // The reply's list, item by item.
    std::vector<Flavour> AnswerList() {
        AEDesc list;
        // The wild card takes the parameter as it was sent; naming a list type could coerce a
        // single value and hide a wrong reply.
        EXPECT_EQ(AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &list), noErr);
        EXPECT_EQ(list.descriptorType, typeAEList);
        long count = 0;
        EXPECT_EQ(AECountItems(&list, &count), noErr);
        std::vector<Flavour> items;
        // Apple event lists count from 1.
        for (long i = 1; i <= count; ++i) {
            AEKeyword key;
            AEDesc item;
            EXPECT_EQ(AEGetNthDesc(&list, i, typeWildCard, &key, &item), noErr);
            Bytes data(size_t(AEGetDescDataSize(&item)));
            // An empty vector may have no storage to point at, so an empty item is recorded
            // without being read.
            if (!data.empty()) {
                EXPECT_EQ(AEGetDescData(&item, data.data(), Size(data.size())), noErr);
            }
            items.push_back({item.descriptorType, data});
            AEDisposeDesc(&item);
        }
        AEDisposeDesc(&list);
        return items;
    }
    // 'getd' of the clipboard property, with 'rtyp' when given (taken over).
    OSErr GetClipboard(AEDesc* wanted = nullptr) {
        AppleEvent event = NewEvent(kAECoreSuite, kAEGetData);
        PutDesc(&event, keyDirectObject, Property('pcli'));
        if (wanted) {
            PutDesc(&event, keyAERequestedType, *wanted);
            // Lists 'rtyp' as optional, so that a handler leaving it unread isn't at fault for a
            // missed parameter. The attribute gets a copy, so the list is disposed of here.
            AEDesc optional = TypeList({keyAERequestedType});
            EXPECT_EQ(AEPutAttributeDesc(&event, keyOptionalKeywordAttr, &optional), noErr);
            AEDisposeDesc(&optional);
        }
        return Send(event);
    }
    static std::string ClipText() {
        auto* text = dynamic_cast<CEditText*>(gClipboard->GetClipView());
        // Covers an empty clipboard as well as a picture, since a dynamic_cast of null gives null.
        if (!text) return "<no text>";
        // The handle remains the text view's own, so its bytes are copied and it isn't disposed
        // of.
        Handle h = text->GetTextHandle();
        return std::string(*h, size_t(GetHandleSize(h)));
    }
    static bool WindowVisible() { return IsWindowVisible(gClipboard->GetWindow()->GetMacWindow()); }
};

// In Mac Roman the e with an acute accent is the single byte 0x8E, so the second case has a 'TEXT'
// form. In the last case one Cyrillic letter is enough to leave 'TEXT' out altogether; no
// substitute character is put in its place.
TEST_F(Clipboard, AStringGoesAsUtxtAndAsTextOnlyWhenItFitsTheSystemEncoding) {
    struct Case {
        std::u16string text;
        std::vector<Flavour> scrap;
    } cases[] = {
        {u"plain", {{'utxt', Utf16(u"plain")}, {'TEXT', BytesOf("plain")}}},
        {u"caf\u00e9", {{'utxt', Utf16(u"caf\u00e9")}, {'TEXT', {'c', 'a', 'f', 0x8E}}}},
        {u"\u65e5\u672c", {{'utxt', Utf16(u"\u65e5\u672c")}}},
        {u"r\u00e9sum\u00e9 \u0416", {{'utxt', Utf16(u"r\u00e9sum\u00e9 \u0416")}}},
    };
    for (const Case& c : cases) {
        gClipboard->EmptyScrap();
        // The length counts UTF-16 units, not bytes.
        gClipboard->PutString(TCFString(c.text.size(), reinterpret_cast<const unsigned short*>(c.text.data())));
        EXPECT_EQ(Scrap(), c.scrap);
    }
    // The last case put no 'TEXT', and a missing type has size 0.
    EXPECT_EQ(gClipboard->DataSize('TEXT'), 0);
}

TEST_F(Clipboard, DataOfATypeTheScrapLacksIsNoneAndRaisesNothing) {
    PutOnScrap({{'TEXT', BytesOf("abc")}});
    // Starts as a nonsense value, so the null found below must have been written by GetData.
    Handle data = reinterpret_cast<Handle>(1);
    EXPECT_FALSE(gClipboard->GetData('PICT', &data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(gClipboard->DataSize('PICT'), 0);
    EXPECT_EQ(gClipboard->DataSize('TEXT'), 3);

    ASSERT_TRUE(gClipboard->GetData('TEXT', &data));
    EXPECT_EQ(std::string(*data, size_t(GetHandleSize(data))), "abc");
    // A handle obtained from GetData belongs to the caller.
    DisposeHandle(data);
}

TEST_F(Clipboard, PuttingDataIsAPrivateChangeThatTheProgramGoingBehindSettles) {
    EXPECT_EQ(gClipboard->Status(), 2);
    Handle text = NewHandle(2);
    std::memcpy(*text, "hi", 2);
    gClipboard->PutData('TEXT', text);
    // The caller keeps its handle after PutData and disposes of it itself.
    DisposeHandle(text);
    EXPECT_EQ(gClipboard->Status(), 1);
    // Status falls from 2 to 1 when data is put and returns to 2 here, without any further call on
    // the clipboard.
    fApplication->Suspend();
    EXPECT_EQ(gClipboard->Status(), 2);
    fApplication->Resume();
}

TEST_F(Clipboard, AScriptGetsEverySupportedTypeInOrderOfPreference) {
    // One style run: a two-byte count, high byte first, then the run's 20 bytes, all zero.
    Bytes styles(22, 0);
    styles[1] = 1;
    Bytes picture = PictureBytes();
    // Put in a different order from the one expected back, so the reply's order must be the
    // clipboard's own. The 'utxt' isn't offered unless it is asked for.
    PutOnScrap({{'PICT', picture}, {'utxt', Utf16(u"hi")}, {'styl', styles}, {'TEXT', BytesOf("hi")}});
    ASSERT_EQ(GetClipboard(), noErr) << ErrorText();
    EXPECT_EQ(AnswerList(), (std::vector<Flavour>{{'TEXT', BytesOf("hi")}, {'styl', styles}, {'PICT', picture}}));

    // An empty scrap is no error: the script gets an empty list.
    PutOnScrap({});
    ASSERT_EQ(GetClipboard(), noErr);
    EXPECT_TRUE(AnswerList().empty());
}

TEST_F(Clipboard, TheRequestedTypesPickAndCoerceWhatAScriptGets) {
    struct Case {
        const char* what;
        // A function and not a ready descriptor, because GetClipboard takes the descriptor over;
        // each one is made when its case runs.
        AEDesc (*wanted)();
        OSErr error;
        std::vector<Flavour> answer;
    } cases[] = {
        {"text or picture", [] { return TypeList({'TEXT', 'PICT'}); }, noErr, {{'TEXT', BytesOf("caf\x8e")}}},
        {"a picture only", [] { return TypeList({'PICT'}); }, errAECantSupplyType, {}},
        {"one type, not in a list", [] { return Desc<DescType>(typeType, 'TEXT'); }, noErr,
         {{'TEXT', BytesOf("caf\x8e")}}},
        {"Unicode text, coerced", [] { return TypeList({'PICT', 'utxt'}); }, noErr, {{'utxt', Utf16(u"caf\u00e9")}}},
        {"a number is no type", [] { return Desc<SInt32>(typeSInt32, 5); }, errAEWrongDataType, {}},
    };
    // The scrap holds 'TEXT' alone. A request for 'PICT' therefore fails, while 'utxt' succeeds by
    // coercion, byte 0x8E becoming U+00E9.
    PutOnScrap({{'TEXT', BytesOf("caf\x8e")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AEDesc wanted = c.wanted();
        ASSERT_EQ(GetClipboard(&wanted), c.error) << ErrorText();
        // After an error there is no list to read.
        if (c.error == noErr) {
            EXPECT_EQ(AnswerList(), c.answer);
        }
    }
}

TEST_F(Clipboard, AScriptSettingTheClipboardReplacesEverythingOnIt) {
    Bytes badStyles = {0, 9, 0, 0}; // claims nine runs: kept as it came
    struct Case {
        const char* what;
        std::vector<Flavour> items;
        bool asList;
        std::vector<Flavour> scrap;
    } cases[] = {
        {"one text", {{'TEXT', BytesOf("new")}}, true, {{'TEXT', BytesOf("new")}}},
        {"one text, not in a list", {{'TEXT', BytesOf("new")}}, false, {{'TEXT', BytesOf("new")}}},
        {"text and its styles", {{'TEXT', BytesOf("new")}, {'styl', badStyles}}, true,
         {{'TEXT', BytesOf("new")}, {'styl', badStyles}}},
        {"Unicode text goes as text", {{'utxt', Utf16(u"new")}}, true, {{'TEXT', BytesOf("new")}}},
        {"nothing", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three old types, including two that most cases don't set, so that anything left behind
        // shows in the comparison.
        PutOnScrap({{'PICT', PictureBytes()}, {'utxt', Utf16(u"old")}, {'TEXT', BytesOf("old")}});
        AEDesc data;
        if (c.asList) {
            ASSERT_EQ(AECreateList(nullptr, 0, false, &data), noErr);
            for (const Flavour& item : c.items)
                ASSERT_EQ(AEPutPtr(&data, 0, item.type, item.data.data(), Size(item.data.size())), noErr);
        } else {
            // Sends the first item by itself, so a case with asList false needs exactly one item.
            data = DescOf(c.items[0].type, c.items[0].data);
        }
        ASSERT_EQ(SetData(Property('pcli'), data), noErr) << ErrorText();
        EXPECT_EQ(Scrap(), c.scrap);
    }
}

TEST_F(Clipboard, NothingIsFoundInsideTheClipboard) {
    AEDesc clipboard = Property('pcli');
    EXPECT_EQ(GetData(Element('cwin', 1, &clipboard)), errAENotAnElement);
    // Made anew, since the first descriptor was given up to the specifier built from it.
    clipboard = Property('pcli');
    EXPECT_EQ(GetData(Property(kClassProperty, &clipboard)), errAENotAnElement);
}

TEST_F(Clipboard, CommandTwentyTwoShowsThePictureInPreferenceToTheText) {
    PutOnScrap({{'TEXT', BytesOf("words")}});
    EXPECT_FALSE(WindowVisible());
    fApplication->DoCommand(kToggleClipboardCommand);
    EXPECT_TRUE(gClipboard->IsShown());
    EXPECT_TRUE(WindowVisible());
    EXPECT_EQ(ClipText(), "words");
    // The scroll pane must scroll the very view the clipboard reports, so the two pointers are
    // compared.
    EXPECT_EQ(gClipboard->GetScrollPane()->GetPanorama(), gClipboard->GetClipView());

    Bytes picture = PictureBytes();
    Handle h = NewHandle(Size(picture.size()));
    std::memcpy(*h, picture.data(), picture.size());
    // With the window open, putting data changes the view by itself; after EmptyScrap below, the
    // test calls UpdateDisplay first.
    gClipboard->PutData('PICT', h);
    DisposeHandle(h);
    auto* shown = dynamic_cast<CPicture*>(gClipboard->GetClipView());
    ASSERT_NE(shown, nullptr);
    Handle held = reinterpret_cast<Handle>(shown->GetMacPicture());
    // Checked after the test's own handle is gone, so the view must hold a picture of its own.
    EXPECT_EQ(Bytes(*held, *held + GetHandleSize(held)), picture);

    gClipboard->EmptyScrap();
    gClipboard->UpdateDisplay();
    EXPECT_EQ(gClipboard->GetClipView(), nullptr);
    // The scroll pane must let go of the view too, or it would point at one that the clipboard has
    // dropped.
    EXPECT_EQ(gClipboard->GetScrollPane()->GetPanorama(), nullptr);
}

TEST_F(Clipboard, ClosingHidesTheWindowAndKeepsTheClipboard) {
    fApplication->DoCommand(kToggleClipboardCommand);
    ASSERT_TRUE(WindowVisible());
    // Remembered to show that closing leaves the same object in place and doesn't delete and
    // rebuild it.
    CClipboard* clipboard = gClipboard;
    EXPECT_TRUE(fApplication->Close(false));
    EXPECT_EQ(gClipboard, clipboard);
    EXPECT_FALSE(gClipboard->IsShown());
    EXPECT_FALSE(WindowVisible());

    // Closed by its close box it hides the same way, and comes back.
    fApplication->DoCommand(kToggleClipboardCommand);
    gClipboard->GetWindow()->UserClose();
    EXPECT_EQ(gClipboard, clipboard);
    EXPECT_FALSE(WindowVisible());
    fApplication->DoCommand(kToggleClipboardCommand);
    EXPECT_TRUE(WindowVisible());
}

TEST_F(Clipboard, BehindAnotherProgramTheWindowHidesAndComesBackShowingTheScrapAsItIsThen) {
    PutOnScrap({{'TEXT', BytesOf("mine")}});
    fApplication->DoCommand(kToggleClipboardCommand);
    ASSERT_EQ(ClipText(), "mine");
    // The cast gives the clipboard's CBureaucrat address, the type gGopher is compared as.
    ASSERT_EQ(gGopher, static_cast<CBureaucrat*>(gClipboard));
    fApplication->Suspend();
    EXPECT_FALSE(gClipboard->GetWindow()->IsVisible());
    // IsShown stays true while the window itself is hidden; the two differ here, and Resume brings
    // the window back.
    EXPECT_TRUE(gClipboard->IsShown());
    // Stands for another program copying something while this one is behind. Resume has to read
    // the scrap again, or the window would still show "mine".
    PutOnScrap({{'TEXT', BytesOf("theirs")}});
    fApplication->Resume();
    EXPECT_TRUE(gClipboard->GetWindow()->IsVisible());
    EXPECT_EQ(ClipText(), "theirs");
    EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(gClipboard)) << "the clipboard was active before";
}

} // namespace
