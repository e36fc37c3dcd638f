// Panes built from item lists: a pane for each kind of item at the item's
// place and with the id of its place in the list, button commands after
// "#", the fields and groups that "@" texts name, panes made by class name
// from templates lent for the while, and controls chosen by their template's
// definition.
#include "tests/framework/DITLFixture.h"

#include "base/MacMemory.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CIconPane.h"
#include "src/framework/controls/CRadioControl.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CDoubleText.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/dialogs/CPasswordField.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/text/CEditText.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CStaticTextControl.h"

#include <cairo.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using namespace ditl;
using panes::EdgesOf;

// Build counts up before it adds a list, so its lists start at 601 and 600 stays free for tests
// that add a list by hand.
constexpr short kList = 600;

// Turns a title or field text into a std::string, so that a failed comparison prints readable
// text. The texts compared through it here are a few characters long, far below the buffer's 512
// bytes.
std::string Plain(const TCFString& text) {
    char buffer[512];
    return text.CString(sizeof buffer, buffer);
}

// Cairo's write callback. Cairo may deliver the PNG in several chunks, so each is appended to the
// vector passed as the closure; a status other than success would stop the writing.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<UInt8>*>(closure)->insert(static_cast<std::vector<UInt8>*>(closure)->end(), data,
                                                      data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A grey picture, as the pictures of this platform are stored: a PNG.
std::vector<UInt8> Picture(int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    // Releases the context but not the pixels: the surface has its own reference, which the PNG
    // writer below still needs and which is dropped last.
    cairo_destroy(cr);
    std::vector<UInt8> png;
    cairo_surface_write_to_png_stream(image, AppendBytes, &png);
    cairo_surface_destroy(image);
    return png;
}

// The view's and the pane's fields: visible, active, no clicks; size and
// place 1, sizing 4 and 4, refresh, print clip.
std::vector<UInt8> PaneTemplate() {
    std::vector<UInt8> bytes;
    // Eleven words make 22 bytes. The third, 0, is the refusal of clicks, and size and place are
    // all 1, so a test can tell values taken from the item from values taken from the template.
    for (long value : {1, 1, 0, 1, 1, 1, 1, 4, 4, 1, 1})
        Append16(bytes, value);
    return bytes;
}

// Knows two of the framework's panes by name.
CView* TwoPaneClasses(const char* name) {
    // An exact, case-sensitive match, so "cpane" is unknown here. The null returned for an unknown
    // name is what the tests below expect to surface as paramErr.
    if (std::strcmp(name, "CPane") == 0) return new CPane;
    if (std::strcmp(name, "CRadioGroupPane") == 0) return new CRadioGroupPane;
    return nullptr;
}

// Adds a pane factory to the fixture and numbers the item lists. The pane for the item at position
// n, counted from 1, has the id firstID + n, which is how the tests look up what a list made.
class DITLItems : public DITLTest {
protected:
    void SetUp() override {
        DITLTest::SetUp();
        // The factory is static state that outlives a test, so the previous one is kept here and
        // put back in TearDown, even after a test has set it to null.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&TwoPaneClasses);
    }
    void TearDown() override {
        UAddDITLItems::SetPaneFactory(fFactory);
        DITLTest::TearDown();
    }

    // The panes of a new list in the window, ids from firstID + 1.
    void Build(const std::vector<Item>& items, long firstID = 0) {
        // A fresh id for each list lets one test build several times without a later list meeting
        // the resource of an earlier one.
        AddItems(++fList, items);
        UAddDITLItems::AddDITLItems(fList, firstID, fWindow);
    }
    // Like Build with ids from 1, but hands back the error code, or 0 when the list was built
    // without raising. Panes made before the error may remain in the window.
    OSStatus BuildRaising(const std::vector<Item>& items) {
        AddItems(++fList, items);
        return Raised([&] { UAddDITLItems::AddDITLItems(fList, 0, fWindow); });
    }
    // Null means either that no view has the id or that the view is of another class. Tests that
    // expect no view at all therefore call FindViewByID directly.
    template <class Pane> Pane* Find(long id) { return dynamic_cast<Pane*>(fWindow->FindViewByID(id)); }

    // Whether the field takes the text; a refused text shows its complaint.
    bool Takes(CDialogText* field, const std::string& text) {
        // Sets the text first and validates afterwards, so the test sees the verdict on the whole
        // text rather than on single keystrokes.
        field->SetTextString(TCFString(text.c_str()));
        bool valid = field->Validate();
        EXPECT_EQ(fAlerts.shown.empty(), valid) << "a refusal, and only a refusal, complains";
        // The recorder keeps its alerts between calls, so without this a refusal would make the
        // next valid text look as if it had complained.
        fAlerts.shown.clear();
        return valid;
    }

    // The factory found at SetUp, kept only to be restored.
    UAddDITLItems::PaneFactory fFactory = nullptr;
    // The id of the last list added by Build or BuildRaising; it starts over with each test, since
    // each test has its own fixture object.
    short fList = kList;
};

// The number after "#" becomes the click command and is cut from the title: "OK#100" gives "OK"
// and 100. Without a "#", or with nothing after it as in "Image#", the command is 0.
TEST_F(DITLItems, ButtonTextsCarryTheirCommandAfterAHash) {
    struct Case {
        UInt8 kind;
        const char* text;
        const char* title;
        long command;
    } cases[] = {
        {kButton, "OK#100", "OK", 100}, {kButton, "Help", "Help", 0},       {kCheckBox, "Verify#31", "Verify", 31},
        {kRadio, "CD#32", "CD", 32},    {kRadio, "Image#", "Image", 0},
    };
    std::vector<Item> items;
    short top = 10;
    for (const Case& c : cases) {
        items.push_back({Rect{top, 10, short(top + 20), 150}, c.kind, c.text});
        top = short(top + 30);
    }
    Build(items);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.text);
        // Check boxes and radio buttons are CButtons too, so this cast finds all three kinds and
        // the two casts below tell them apart.
        auto* button = Find<CButton>(long(n) + 1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(dynamic_cast<CCheckBox*>(button) != nullptr, c.kind == kCheckBox);
        EXPECT_EQ(dynamic_cast<CRadioControl*>(button) != nullptr, c.kind == kRadio);
        EXPECT_EQ(Plain(button->GetTitle()), c.title);
        EXPECT_EQ(button->GetClickCmd(), c.command);
        EXPECT_EQ(EdgesOf(InWindow(button)), EdgesOf(items[n].bounds));
    }
}

TEST_F(DITLItems, EachPlainKindMakesItsPaneAtItsItemsPlace) {
    fResources->AddBytes('ICON', 128, std::vector<UInt8>(CIconPane::kIconBytes, 0x5A));
    // The picture is 40 wide and 20 high, the same size as its item's rectangle below.
    fResources->AddBytes('PICT', 129, Picture(40, 20));
    // Whatever a caller left set, a list starts with 1-pixel borders.
    UAddDITLItems::defaultBorderPen = 3;
    // The icon's rectangle is deliberately larger than an icon, 50 high and 80 wide, so a pane
    // that merely took the item's size would fail the check below.
    const Rect user{10, 10, 50, 60}, label{60, 10, 76, 120}, field{60, 130, 76, 300}, empty{90, 130, 106, 300},
        icon{10, 80, 60, 160}, picture{120, 10, 140, 50};
    Build({{user, kUser, ""},
           {label, kStatic, "Name:"},
           {field, kEdit, "Untitled"},
           {empty, kEdit, ""},
           {icon, kIcon, ResourceID(128)},
           {picture, kPicture, ResourceID(129)}});

    CPane* userPane = Find<CPane>(1);
    ASSERT_NE(userPane, nullptr);
    // Compares the exact class, because the cast in Find would accept a subclass of CPane as well.
    EXPECT_EQ(typeid(*userPane), typeid(CPane));
    ASSERT_NE(userPane->GetBorder(), nullptr);
    EXPECT_EQ(userPane->GetBorder()->GetBorderFlags(), CPaneBorder::kBorderFrame);
    short penH = 0, penV = 0;
    userPane->GetBorder()->GetPenSize(&penH, &penV);
    EXPECT_EQ(std::pair(penH, penV), std::pair(short(1), short(1)));
    EXPECT_EQ(EdgesOf(InWindow(userPane)), EdgesOf(user));

    auto* text = Find<CEditText>(2);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(dynamic_cast<CDialogText*>(text), nullptr) << "a label is no field";
    // Starting from true means the check below passes only if the call really wrote false to
    // editable and stylable. Selectable is fetched because the call takes it, but is not checked.
    bool editable = true, selectable = true, stylable = true;
    text->GetSpecification(&editable, &selectable, &stylable);
    EXPECT_FALSE(editable || stylable);
    EXPECT_FALSE(text->CanBeGopher()) << "a label never takes the focus";
    EXPECT_EQ(Plain(text->GetTextString()), "Name:");

    auto* filled = Find<CDialogText>(3);
    auto* blank = Find<CDialogText>(4);
    ASSERT_NE(filled, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Plain(filled->GetTextString()), "Untitled");
    EXPECT_EQ(blank->GetLength(), 0);
    EXPECT_EQ(EdgesOf(InWindow(filled)), EdgesOf(field));

    auto* iconPane = Find<CIconPane>(5);
    ASSERT_NE(iconPane, nullptr);
    EXPECT_EQ(iconPane->GetIconID(), 128);
    // The top left corner is the item's, and 32 is added each way: 10 + 32 = 42 and 80 + 32 = 112.
    EXPECT_EQ(EdgesOf(InWindow(iconPane)), (panes::Edges{10, 80, 42, 112})) << "icons are 32 by 32";

    auto* picturePane = Find<CPicture>(6);
    ASSERT_NE(picturePane, nullptr);
    EXPECT_NE(picturePane->GetMacPicture(), nullptr);
    EXPECT_EQ(EdgesOf(InWindow(picturePane)), EdgesOf(picture));
}

// After "@", "#" makes an integer field, "%" a real one and "!" a text field. Numbers are
// inclusive bounds: "@#0#99" takes 0 and 99 but not 100. A missing bound leaves that side open, as
// in "@##10". For texts a doubled "!!" means required and a number is the greatest length, so
// "@!!31" refuses both an empty text and 32 characters. Static and edit items are read alike, and
// the password field's name may be in either case.
TEST_F(DITLItems, AtTextsNameFieldsWithTheirRangesAndLimits) {
    enum Field { kInteger, kText, kReal, kPassword };
    struct Case {
        UInt8 kind;
        const char* text;
        Field field;
        bool required;
        std::vector<std::pair<std::string, bool>> takes;
    };
    // Pairs at a limit and one past it: 31 and 32 for the "@!!31" field, 63 and 64 for the
    // password field. The 255 are for text fields without a limit of their own.
    const std::string x31(31, 'x'), x32(32, 'x'), x63(63, 'x'), x64(64, 'x'), x255(255, 'x');
    const Case cases[] = {
        {kEdit, "@#0#99", kInteger, false, {{"0", true}, {"99", true}, {"100", false}, {"-1", false}}},
        {kEdit, "@#5", kInteger, false, {{"5", true}, {"2147483647", true}, {"4", false}}},
        {kEdit, "@##10", kInteger, false, {{"-2147483648", true}, {"10", true}, {"11", false}}},
        {kEdit, "@#5#", kInteger, false, {{"2147483647", true}, {"4", false}}},
        {kStatic, "@#-3#3", kInteger, false, {{"-3", true}, {"-4", false}}},
        {kEdit, "@!!31", kText, true, {{"", false}, {x31, true}, {x32, false}}},
        {kEdit, "@!", kText, false, {{"", true}, {x255, true}}},
        {kEdit, "@!!", kText, true, {{"", false}, {x255, true}}},
        {kEdit, "@!8!", kText, false, {{"12345678", true}, {"123456789", false}}},
        {kEdit, "@%0.5%2", kReal, false, {{"0.5", true}, {"2", true}, {"0.4", false}, {"2.1", false}}},
        {kEdit, "@%%-1", kReal, false, {{"-1e300", true}, {"-1", true}, {"-0.5", false}}},
        {kEdit, "@cpasswordfield", kPassword, false, {{x63, true}, {x64, false}}},
        {kStatic, "@CPASSWORDFIELD", kPassword, false, {{x63, true}}},
    };
    std::vector<Item> items;
    short top = 0;
    for (const Case& c : cases) {
        items.push_back({Rect{top, 10, short(top + 16), 200}, c.kind, c.text});
        top = short(top + 20);
    }
    Build(items);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.text);
        // All the field classes are CDialogTexts. A plain text field is recognised by failing the
        // three casts below, since kText matches none of them.
        auto* field = Find<CDialogText>(long(n) + 1);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(dynamic_cast<CIntegerText*>(field) != nullptr, c.field == kInteger);
        EXPECT_EQ(dynamic_cast<CDoubleText*>(field) != nullptr, c.field == kReal);
        EXPECT_EQ(dynamic_cast<CPasswordField*>(field) != nullptr, c.field == kPassword);
        EXPECT_EQ(field->IsRequired(), c.required);
        EXPECT_EQ(EdgesOf(InWindow(field)), EdgesOf(items[n].bounds));
        // One field takes all its texts in turn, each replacing the last, so a refused text must
        // not spoil the verdict on the next.
        for (const auto& [text, valid] : c.takes)
            EXPECT_EQ(Takes(field, text), valid) << '"' << text << '"';
    }
}

// Nine unusable items, among them texts with a missing class name, a misspelt "VEW", no template
// id, an unknown kind and a control without a resource id. They are skipped without raising, yet
// still use up their ids: the tenth item gets 110, not 101.
TEST_F(DITLItems, ItemsThatNameNothingMakeNothingAndTheRestKeepTheirPlacesIds) {
    const Rect r{10, 10, 30, 200};
    Build({{r, kStatic, "@"},
           {r, kEdit, "@Xyz"},
           {r, kStatic, "@$"},
           {r, kStatic, "@$$VIEW$130"},
           {r, kStatic, "@$CPane$VEW$130"},
           {r, kStatic, "@$CPane$VIEW$"},
           {r, kStatic, "@$CPane$VIEW"},
           {r, 3, "unknown kind"},
           {r, kControl, ""},
           {Rect{40, 10, 60, 200}, kUser, ""}},
          100);
    // Looks for a view of any class, so a pane of an unexpected kind would be noticed too.
    for (long id = 101; id <= 109; ++id)
        EXPECT_EQ(fWindow->FindViewByID(id), nullptr) << id;
    EXPECT_NE(Find<CPane>(110), nullptr);
}

// The enabled item stands between two disabled ones, so a disabled flag carried over from one item
// to the next would show as well.
TEST_F(DITLItems, DisabledItemsKeepTheirIdsButAreNotMadeToTakeClicks) {
    Build({{Rect{10, 10, 30, 30}, kUser | kDisabled, ""},
           {Rect{10, 40, 30, 60}, kUser, ""},
           {Rect{10, 70, 30, 90}, kUser | kDisabled, ""}});
    std::vector<bool> wants;
    for (long id : {1, 2, 3}) {
        CPane* pane = Find<CPane>(id);
        ASSERT_NE(pane, nullptr) << id;
        wants.push_back(pane->GetWantsClicks());
    }
    EXPECT_EQ(wants, (std::vector<bool>{false, true, false}));
}

// Membership goes by place: a radio button whose rectangle lies within a group's gets that group
// as enclosure and supervisor, while "Image", below the first group and above the second, stays
// directly in the window.
TEST_F(DITLItems, ARadioButtonInsideARadioGroupPaneReportsToIt) {
    const Rect cd{20, 20, 40, 200};
    Build({{Rect{10, 10, 110, 210}, kStatic, "@RadioGroupPane"},
           {cd, kRadio, "CD"},
           {Rect{50, 20, 70, 200}, kRadio, "DVD"},
           {Rect{130, 20, 150, 200}, kRadio, "Image"},
           {Rect{160, 10, 260, 210}, kEdit, "@grouper"},
           {Rect{170, 20, 190, 200}, kRadio, "Audio"}});
    auto* group = Find<CRadioGroupPane>(1);
    auto* grouper = Find<CRadioGroupPane>(5);
    auto* first = Find<CRadioControl>(2);
    auto* second = Find<CRadioControl>(3);
    auto* outside = Find<CRadioControl>(4);
    auto* inGrouper = Find<CRadioControl>(6);
    // Checked together before use, because the lines below dereference all six.
    ASSERT_TRUE(group && grouper && first && second && outside && inGrouper);
    EXPECT_EQ(first->GetEnclosure(), group);
    EXPECT_EQ(first->GetSupervisor(), group);
    EXPECT_EQ(second->GetEnclosure(), group);
    EXPECT_EQ(outside->GetEnclosure(), fWindow);
    EXPECT_EQ(inGrouper->GetSupervisor(), grouper);
    // Items are given in window coordinates but the button sits in the group, whose corner is at
    // 10, 10. Its place must be converted on the way in, or it would end up shifted by the group's
    // offset.
    EXPECT_EQ(EdgesOf(InWindow(first)), EdgesOf(cd)) << "placed in the group's coordinates";

    // Turning a button on reports its pane id to the group as the station. The second button gives
    // 3, then the first gives 2 and the group turns the second off.
    second->SetValue(1);
    EXPECT_EQ(group->GetStationID(), 3);
    first->SetValue(1);
    EXPECT_EQ(group->GetStationID(), 2);
    EXPECT_EQ(second->GetValue(), 0);
    inGrouper->SetValue(1);
    EXPECT_EQ(grouper->GetStationID(), 6);

    ASSERT_NE(group->GetBorder(), nullptr);
    EXPECT_EQ(group->GetBorder()->GetBorderFlags(), CPaneBorder::kBorderFrame);
    // The two names differ in looks: "@RadioGroupPane" gets a frame and "@grouper" none, though
    // both group their buttons.
    EXPECT_EQ(grouper->GetBorder(), nullptr);
    EXPECT_TRUE(grouper->GetWantsClicks());
}

// Each case pairs a control template's definition with the pane expected from it. 33 ends in the
// same low bits as 9 and 17 and yet makes a push button, so those bits alone do not decide. 2 and
// 18 make no pane, and raise nothing either.
TEST_F(DITLItems, ControlItemsFollowTheirTemplatesDefinition) {
    enum Made { kNothing, kPushButton, kBox, kText, kTabs };
    struct Case {
        short definition;
        const char* title;
        Made made;
        long command;
    } cases[] = {
        {0, "Burn#42", kPushButton, 42}, {8, "Erase", kPushButton, 0}, {16, "", kPushButton, 0},
        {33, "Bevel#7", kPushButton, 7}, {9, "Eject#8", kBox, 0},      {17, "", kBox, 0},
        {2, "Radio", kNothing, 0},       {18, "", kNothing, 0},        {432, "", kText, 0},
        {128, "", kTabs, 0},
    };
    std::vector<Item> items;
    short id = 700;
    short top = 0;
    for (const Case& c : cases) {
        Rect bounds{top, 10, short(top + (c.made == kTabs ? 100 : 20)), 200};
        fResources->AddBytes('CNTL', id, ControlTemplate(bounds, c.definition, 0, c.title));
        // The item holds only the id of the template; definition and title are read from the CNTL
        // resource.
        items.push_back({bounds, kControl, ResourceID(id)});
        ++id;
        top = short(top + (c.made == kTabs ? 110 : 24));
    }
    Build(items);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.definition);
        CView* view = fWindow->FindViewByID(long(n) + 1);
        auto* button = dynamic_cast<CButton*>(view);
        EXPECT_EQ(view == nullptr, c.made == kNothing);
        // A check box is a CButton as well, so it has to be ruled out before calling the view a
        // push button.
        EXPECT_EQ(button && !dynamic_cast<CCheckBox*>(button), c.made == kPushButton);
        EXPECT_EQ(dynamic_cast<CCheckBox*>(view) != nullptr, c.made == kBox);
        EXPECT_EQ(dynamic_cast<CStaticTextControl*>(view) != nullptr, c.made == kText);
        EXPECT_EQ(dynamic_cast<CTabsControl*>(view) != nullptr, c.made == kTabs);
        if (c.made == kPushButton) {
            EXPECT_EQ(button->GetClickCmd(), c.command);
            std::string title = c.title;
            // "Burn#42" becomes "Burn". Without a "#", find gives npos and substr keeps the whole
            // title.
            EXPECT_EQ(Plain(button->GetTitle()), title.substr(0, title.find('#')));
        }
        if (c.made == kBox) {
            // So "Eject#8" stays as it is, unlike a check box item made from the list directly,
            // where "Verify#31" loses its number.
            EXPECT_EQ(Plain(button->GetTitle()), c.title) << "a check box keeps its whole title";
        }
    }
}

TEST_F(DITLItems, ATemplateLentToAPaneByNameComesBackAsItWas) {
    std::vector<UInt8> original = PaneTemplate();
    original.insert(original.end(), {0xAB, 0xCD}); // what a subclass would read on
    fResources->AddBytes('VIEW', 130, original);
    // Ten bytes, fewer than the 22 that a pane's own fields take up.
    fResources->AddBytes('VIEW', 131, std::vector<UInt8>(10, 0));
    // GetResource gives the handle of the resource already in memory, so this is the same block
    // the builder will work on and any change left in it can be seen here.
    Handle lent = GetResource('VIEW', 130);
    ASSERT_NE(lent, nullptr);
    // Marks the handle purgeable, so the state to be restored differs from that of an ordinary
    // handle and a builder that just unlocked it without restoring the rest would be caught.
    HPurge(lent);
    const SInt8 state = HGetState(lent);
    // Compares size, bytes and handle flags. The handle is dereferenced anew on each call, because
    // its block may have moved since the last.
    auto unchanged = [&] {
        EXPECT_EQ(std::vector<UInt8>(*lent, *lent + GetHandleSize(lent)), original);
        EXPECT_EQ(HGetState(lent), state);
    };

    const Rect place{20, 30, 60, 130};
    Build({{place, kStatic, "@$CPane$VIEW$130 and words after"}, {place, kEdit, "@$CRadioGroupPane$VIEW$130"}});
    CPane* pane = Find<CPane>(1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(typeid(*pane), typeid(CPane));
    EXPECT_EQ(EdgesOf(InWindow(pane)), EdgesOf(place)) << "the item's size and place, not the template's";
    EXPECT_TRUE(pane->GetWantsClicks()) << "an enabled item takes clicks whatever its template says";
    EXPECT_NE(Find<CRadioGroupPane>(2), nullptr);
    unchanged();

    // The factory returns null for this class. The template must be restored on this path too, not
    // only when a pane was made.
    EXPECT_EQ(BuildRaising({{place, kStatic, "@$CVersatileDialogText$VIEW$130"}}), paramErr);
    unchanged();
    EXPECT_EQ(BuildRaising({{place, kStatic, "@$cpane$VIEW$130"}}), paramErr) << "letter case counts";
    unchanged();
    EXPECT_EQ(BuildRaising({{place, kStatic, "@$CPane$VIEW$132"}}), resNotFound);
    EXPECT_EQ(BuildRaising({{place, kStatic, "@$CPane$VIEW$131"}}), paramErr) << "too short to be a pane's";
    // Left to the end, since no pane can be made by class name afterwards; TearDown puts the
    // earlier factory back.
    UAddDITLItems::SetPaneFactory(nullptr);
    EXPECT_EQ(BuildRaising({{place, kStatic, "@$CPane$VIEW$130"}}), paramErr) << "without a factory";
    unchanged();
}

TEST_F(DITLItems, MissingResourcesRaiseAndTheListComesBackAsItWas) {
    // Nothing in this test has added list 601, so the list itself is what is missing.
    EXPECT_EQ(Raised([&] { UAddDITLItems::AddDITLItems(kList + 1, 0, fWindow); }), resNotFound);

    // The list is sound, but its second item names a control template, 799, that does not exist.
    // The error thus comes when the first pane is already built.
    AddItems(kList, {{Rect{10, 10, 30, 30}, kUser, ""}, {Rect{40, 10, 60, 200}, kControl, ResourceID(799)}});
    Handle list = GetResource('DITL', kList);
    ASSERT_NE(list, nullptr);
    // A purgeable list has a state worth comparing: the raise must leave its flags as they were
    // before the build.
    HPurge(list);
    const SInt8 state = HGetState(list);
    EXPECT_EQ(Raised([&] { UAddDITLItems::AddDITLItems(kList, 0, fWindow); }), resNotFound);
    EXPECT_EQ(HGetState(list), state);
    EXPECT_NE(fWindow->FindViewByID(1), nullptr) << "the items before stay built";

    // A list whose last item runs past its end.
    std::vector<UInt8> cut = ItemList({{Rect{10, 40, 30, 60}, kUser, ""}, {Rect{40, 40, 60, 200}, kEdit, "abc"}});
    // The whole list is 34 bytes: 2 for the count, 14 for the first item and 18 for the second
    // with its pad byte. Cut to 31, it still claims three bytes of data for the last item but
    // holds just the "a".
    cut.resize(cut.size() - 3);
    fResources->AddBytes('DITL', kList + 2, cut);
    // Ids start at 11 here, so the pane found below cannot be the one with id 1 left by the
    // earlier list.
    EXPECT_EQ(Raised([&] { UAddDITLItems::AddDITLItems(kList + 2, 10, fWindow); }), paramErr);
    EXPECT_NE(fWindow->FindViewByID(11), nullptr);
}

} // namespace
