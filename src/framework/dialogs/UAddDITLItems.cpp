/*
 * Turns a 'DITL' item list into panes inside a view. AddDITLItems copies the list into records;
 * for each one AddItem finds the innermost view around the item, converts its corner to that
 * view's coordinates and calls the maker for its kind. Control items are sorted once more by the
 * definition word of their 'CNTL' template. Items are built in list order, so a pane made early
 * can enclose later ones. The makers read shared static font, size and border settings, which are
 * reset when a list begins.
 */
#include "src/framework/dialogs/UAddDITLItems.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/controls/Controls.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/graphics/LongRect.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CIconPane.h"
#include "src/framework/controls/CRadioControl.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CEditText.h"
#include "src/framework/views/CPicture.h"
#include "src/framework/views/CStaticTextControl.h"

#include <algorithm>
#include <memory>
#include <vector>

// These settings are read at the moment an item is made. A size of 0 means that the text keeps the
// size its pane came with, because the makers set sizes above 0 only.
short UAddDITLItems::editTextFont = 0;
short UAddDITLItems::staticTextFont = 0;
short UAddDITLItems::editTextSize = 0;
short UAddDITLItems::staticTextSize = 0;
short UAddDITLItems::defaultBorderPen = 1;
UAddDITLItems::PaneFactory UAddDITLItems::sPaneFactory = nullptr;

namespace {

// An item starts with 4 bytes that are skipped, then 8 of bounds, the kind at 12 and the data
// length at 13, which makes 14.
constexpr long kItemHeaderSize = 14;
constexpr size_t kMaxStaticText = 255;
constexpr Size kCntlDefinitionOffset = 16;
constexpr short kNoLineWidth = -1;

// Definitions of 'CNTL' templates that make more than a button.
constexpr short kFirstTabs = 128, kLastTabs = 135;
constexpr short kFirstPopup = 1008, kLastPopup = 1023;
constexpr short kFirstBevel = 32, kLastBevel = 34;
constexpr short kFirstScrollText = 432, kLastScrollText = 433;

short ReadBE16(const UInt8* p) {
    return short((p[0] << 8) | p[1]);
}

// The items of the list in order; stops at an item that runs past the end,
// after the ones before it were read.
std::vector<tDITLItem> ReadItems(const UInt8* bytes, long size, bool* truncated) {
    std::vector<tDITLItem> items;
    *truncated = false;
    if (size < 2) {
        *truncated = true;
        return items;
    }
    // The stored word is one less than the number of items: 2 means three items, and -1 an empty
    // list.
    long count = long(ReadBE16(bytes)) + 1;
    long at = 2;
    for (long n = 0; n < count; ++n) {
        // The header must fit before its length byte may be read; the data is then checked against
        // that length.
        if (at + kItemHeaderSize > size) {
            *truncated = true;
            break;
        }
        const UInt8* p = bytes + at;
        tDITLItem item;
        item.bounds = Rect{ReadBE16(p + 4), ReadBE16(p + 6), ReadBE16(p + 8), ReadBE16(p + 10)};
        item.kind = p[12];
        long length = p[13];
        if (at + kItemHeaderSize + length > size) {
            *truncated = true;
            break;
        }
        item.data.assign(reinterpret_cast<const char*>(p + kItemHeaderSize), size_t(length));
        items.push_back(std::move(item));
        // Data is padded to an even length: 5 bytes move on by 14 + 5 + 1 = 20, and 4 bytes by 18.
        // The pad byte is left out of the size check, so a last item without it is still accepted.
        at += kItemHeaderSize + length + (length & 1);
    }
    return items;
}

// Carries the arguments of the search through MatchView's untyped pointer; it lives on the stack
// of FirstSubviewAround for the length of the walk.
struct tEnclosureSearch {
    CView* parent;
    const Rect* r;
};

// Only the parent's own subviews are candidates; the walk meets them in
// their order.
bool EnclosesItem(CView* view, void* data) {
    auto* search = static_cast<tEnclosureSearch*>(data);
    const Rect* r = search->r;
    // Both corners are tested, so an item that sticks out of a view at the right or bottom is not
    // placed in it.
    return view->GetEnclosure() == search->parent && view->Contains(Point{r->top, r->left}) &&
           view->Contains(Point{r->bottom, r->right});
}

CView* FirstSubviewAround(CView* parent, const Rect* r) {
    tEnclosureSearch search{parent, r};
    return parent->MatchView(&EnclosesItem, &search);
}

void WindowToEnclosure(CView* enclosure, Point corner, long* h, long* v) {
    // Item bounds are in window coordinates, while a pane places its subviews in its own frame's.
    // An enclosure that is no pane takes the corner unchanged.
    if (auto* pane = dynamic_cast<CPane*>(enclosure)) {
        LongPt framePt;
        pane->WindToFrame(corner, &framePt);
        *h = framePt.h;
        *v = framePt.v;
        return;
    }
    *h = corner.h;
    *v = corner.v;
}

// A new pane of that class that init initialises; it is deleted again when
// init throws.
template <class Pane, class Init> Pane* Made(Init init) {
    auto pane = std::make_unique<Pane>();
    init(pane.get());
    return pane.release();
}

TCFString PascalText(const std::string& bytes) {
    Str255 text;
    // A Pascal string keeps its length in one byte, so more than 255 bytes could not be stored.
    size_t length = std::min(bytes.size(), kMaxStaticText);
    text[0] = UInt8(length);
    std::copy_n(bytes.data(), length, text + 1);
    return TCFString(text);
}

// The 16-bit resource id of a control, icon or picture item; false when the
// item holds no such id.
bool ItemResourceID(const tDITLItem& item, short* id) {
    if (item.data.size() < 2) return false;
    *id = ReadBE16(reinterpret_cast<const UInt8*>(item.data.data()));
    return true;
}

// A text item that begins with '@' is handed to AddOverloadedItem, without the '@', instead of
// being shown as text.
bool IsOverloaded(const tDITLItem& item) {
    return !item.data.empty() && item.data[0] == '@';
}

CPane* AddItem(const tDITLItem& item, long viewID, CView* view) {
    // The search runs anew for each item, so panes made for earlier items of the same list are
    // candidates too. An item listed before the pane that surrounds it does not end up inside that
    // pane.
    CView* enclosure = UAddDITLItems::FindEnclosingView(&item.bounds, view);
    auto width = short(item.bounds.right - item.bounds.left);
    auto height = short(item.bounds.bottom - item.bounds.top);
    long h = 0;
    long v = 0;
    WindowToEnclosure(enclosure, Point{item.bounds.top, item.bounds.left}, &h, &v);
    // The disabled bit is masked out, so a disabled item is made just like an enabled one;
    // AddDITLItems looks at the bit afterwards.
    switch (item.kind & ~UAddDITLItems::kDisabledBit) {
    case UAddDITLItems::kUserItem:
        return UAddDITLItems::AddDITLUserItem(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kButtonItem:
        return UAddDITLItems::AddDITLPushBtn(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kCheckBoxItem:
        return UAddDITLItems::AddDITLCheckBox(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kRadioItem:
        // Radio buttons are given their view id here instead of the supervisor.
        return UAddDITLItems::AddDITLRadioBtn(width, height, h, v, enclosure, item, viewID);
    case UAddDITLItems::kControlItem:
        return UAddDITLItems::AddDITLResControl(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kStaticTextItem:
        return UAddDITLItems::AddDITLStatText(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kEditTextItem:
        return UAddDITLItems::AddDITLEditText(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kIconItem:
        return UAddDITLItems::AddDITLIcon(width, height, h, v, enclosure, item, view);
    case UAddDITLItems::kPictureItem:
        return UAddDITLItems::AddDITLPicture(width, height, h, v, enclosure, item, view);
    default:
        return nullptr;
    }
}

// The list stays in memory, and keeps its state, while its items are built.
class StListState {
public:
    // The state is saved before the handle is made unpurgeable and locked, so the destructor puts
    // back what the caller had. The lock matters because the list is read through a bare pointer.
    explicit StListState(Handle h) : fHandle(h), fState(HGetState(h)) {
        HNoPurge(h);
        HLock(h);
    }
    ~StListState() { HSetState(fHandle, fState); }
    StListState(const StListState&) = delete;
    StListState& operator=(const StListState&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
};

// Keeps settings changed during one list from carrying over into the next.
void ResetSettings() {
    UAddDITLItems::editTextFont = 0;
    UAddDITLItems::staticTextFont = 0;
    UAddDITLItems::editTextSize = 0;
    UAddDITLItems::staticTextSize = 0;
    UAddDITLItems::defaultBorderPen = 1;
}

// The definition word of 'CNTL' id; a missing or short template raises
// the resource failure.
short ControlDefinition(short id) {
    Handle resource = FailNILRes(GetResource('CNTL', id));
    // The definition word takes up bytes 16 and 17, so a template needs at least 18 bytes.
    if (GetHandleSize(resource) < kCntlDefinitionOffset + 2) {
        ReleaseResource(resource);
        Fail(resNotFound);
    }
    // The word is copied out before the release, after which the handle must not be read.
    short definition = ReadBE16(reinterpret_cast<const UInt8*>(*resource) + kCntlDefinitionOffset);
    ReleaseResource(resource);
    return definition;
}

} // namespace

void UAddDITLItems::AddDITLItems(short resID, long firstID, CView* view) {
    ResetSettings();
    Handle list = FailNILRes(GetResourceCanFail('DITL', resID));
    StListState state(list);
    bool truncated = false;
    std::vector<tDITLItem> items =
        ReadItems(reinterpret_cast<const UInt8*>(*list), GetHandleSize(list), &truncated);
    for (size_t n = 0; n < items.size(); ++n) {
        // With a firstID of 0 the first item gets id 1 and the third id 3. Items that make no pane
        // use up their number too, so ids keep matching places in the item list.
        long viewID = firstID + long(n) + 1;
        CPane* pane = AddItem(items[n], viewID, view);
        if (!pane) continue;
        // Fields and buttons are found by this id later on, so it is set even for disabled items.
        pane->SetID(viewID);
        if (!(items[n].kind & kDisabledBit)) pane->SetWantsClicks(true);
    }
    // A list that ends early raises its error after the readable items were built, so their panes
    // are already in the view by then.
    if (truncated) Fail(paramErr);
}

CView* UAddDITLItems::FindEnclosingView(const Rect* r, CView* view) {
    // Goes down one level per turn and stops when no direct subview holds both corners of r. Where
    // siblings overlap, the first match wins; with no match at all the result is view itself.
    CView* found = view;
    while (CView* sub = FirstSubviewAround(found, r))
        found = sub;
    return found;
}

CPane* UAddDITLItems::AddDITLUserItem(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                      const tDITLItem&, CBureaucrat* supervisor) {
    return Made<CPane>([&](CPane* pane) {
        pane->IPane(enclosure, supervisor, width, height, short(hPlace), short(vPlace), sizFIXEDSTICKY,
                    sizFIXEDSTICKY);
        // The border takes the pen size in force now; a later change of defaultBorderPen affects
        // just the items made after it.
        auto* border = new CPaneBorder(CPaneBorder::kBorderFrame);
        border->SetPenSize(defaultBorderPen, defaultBorderPen);
        pane->SetBorder(border);
    });
}

CPane* UAddDITLItems::AddDITLPushBtn(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                     const tDITLItem& item, CBureaucrat* supervisor) {
    long command = 0;
    // The item's text can carry a command as well as a title. It is split before the button is
    // made, because INewButton needs the title and SetClickCmd the command.
    TCFString title = ParseCommand(PascalText(item.data), &command);
    return Made<CButton>([&](CButton* button) {
        button->INewButton(width, height, short(hPlace), short(vPlace), title, true, pushButProc, enclosure,
                           supervisor, 0, 0, 1);
        button->SetClickCmd(command);
    });
}

CPane* UAddDITLItems::AddDITLCheckBox(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                      const tDITLItem& item, CBureaucrat* supervisor) {
    long command = 0;
    TCFString title = ParseCommand(PascalText(item.data), &command);
    return Made<CCheckBox>([&](CCheckBox* box) {
        box->INewCheckBox(width, height, short(hPlace), short(vPlace), title, true, enclosure, supervisor);
        box->SetClickCmd(command);
    });
}

CPane* UAddDITLItems::AddDITLRadioBtn(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                      const tDITLItem& item, long viewID) {
    long command = 0;
    TCFString title = ParseCommand(PascalText(item.data), &command);
    return Made<CRadioControl>([&](CRadioControl* radio) {
        // The enclosure is passed twice, as the enclosure and as the supervisor, so a radio button
        // reports to the view that holds it.
        radio->INewRadioControl(width, height, short(hPlace), short(vPlace), title, true, enclosure, enclosure);
        radio->SetClickCmd(command);
        // AddDITLItems sets the same id again once the pane is returned.
        radio->SetID(viewID);
    });
}

// The size and place worked out from the item go unused; the makers below are given the template's
// id and no bounds.
CPane* UAddDITLItems::AddDITLResControl(short, short, long, long, CView* enclosure, const tDITLItem& item,
                                        CBureaucrat* supervisor) {
    short id = 0;
    if (!ItemResourceID(item, &id)) return nullptr;
    // The template is opened here just to choose the class; the chosen class is then given the id
    // again.
    short definition = ControlDefinition(id);
    if (definition >= kFirstTabs && definition <= kLastTabs)
        return Made<CTabsControl>([&](CTabsControl* tabs) { tabs->ITabsControl(id, enclosure, supervisor); });
    if (definition >= kFirstPopup && definition <= kLastPopup)
        return Made<CStdPopupControl>(
            [&](CStdPopupControl* popup) { popup->IStdPopupControl(id, enclosure, supervisor); });
    if (definition >= kFirstBevel && definition <= kLastBevel) return AddButtonFromCntl(id, enclosure, supervisor);
    if (definition >= kFirstScrollText && definition <= kLastScrollText)
        return Made<CStaticTextControl>(
            [&](CStaticTextControl* text) { text->IStaticTextControl(enclosure, supervisor, id); });
    // After the ranges above, the low four bits decide: 0 and 8 make a button, 1 and 9 a check
    // box. A definition of 17 also makes a check box, since 17 & 15 is 1. The rest make no pane,
    // and AddDITLItems passes over the item.
    switch (definition & 0xF) {
    case 0:
    case 8:
        return AddButtonFromCntl(id, enclosure, supervisor);
    case 1:
    case 9:
        return Made<CCheckBox>([&](CCheckBox* box) { box->ICheckBox(id, enclosure, supervisor); });
    default:
        return nullptr;
    }
}

CPane* UAddDITLItems::AddDITLStatText(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                      const tDITLItem& item, CBureaucrat* supervisor) {
    // This test comes before the choice between control and edit text, so an overloaded item is
    // treated the same whatever sStaticTextAsControls says.
    if (IsOverloaded(item))
        return AddOverloadedItem(item.data.substr(1), width, height, hPlace, vPlace, enclosure, supervisor);
    // StStaticTextAsControls sets this flag for a scope, as the tab control does while it fills
    // its panels.
    if (CDLOGDialog::sStaticTextAsControls)
        return Made<CStaticTextControl>([&](CStaticTextControl* control) {
            control->IStaticTextControl(enclosure, supervisor, width, height, short(hPlace), short(vPlace),
                                        PascalText(item.data), -1, -1, -1, -100, nullptr, nullptr);
        });
    return Made<CEditText>([&](CEditText* text) {
        text->IEditText(enclosure, supervisor, width, height, short(hPlace), short(vPlace), sizFIXEDSTICKY,
                        sizFIXEDSTICKY, kNoLineWidth);
        text->Specify(false, false, false);
        text->SetFontNumber(staticTextFont);
        if (staticTextSize > 0) text->SetFontSize(staticTextSize);
        // The text is passed with its length, as stored bytes, so it needs no closing zero.
        text->SetTextPtr(item.data.data(), long(item.data.size()));
    });
}

CPane* UAddDITLItems::AddDITLEditText(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                      const tDITLItem& item, CBureaucrat* supervisor) {
    if (IsOverloaded(item))
        return AddOverloadedItem(item.data.substr(1), width, height, hPlace, vPlace, enclosure, supervisor);
    return Made<CDialogText>([&](CDialogText* field) {
        field->IDialogText(enclosure, supervisor, width, height, short(hPlace), short(vPlace), sizFIXEDSTICKY,
                           sizFIXEDSTICKY, kNoLineWidth);
        field->SetFontNumber(editTextFont);
        if (editTextSize > 0) field->SetFontSize(editTextSize);
        // An empty item leaves the field as IDialogText made it, with no call to set its text.
        if (!item.data.empty()) field->SetTextPtr(item.data.data(), long(item.data.size()));
    });
}

// The item's width and height are dropped, because IIconPane takes a place and an icon id but no
// size.
CPane* UAddDITLItems::AddDITLIcon(short, short, long hPlace, long vPlace, CView* enclosure, const tDITLItem& item,
                                  CBureaucrat* supervisor) {
    short id = 0;
    if (!ItemResourceID(item, &id)) return nullptr;
    return Made<CIconPane>([&](CIconPane* icon) {
        icon->IIconPane(enclosure, supervisor, short(hPlace), short(vPlace), sizFIXEDSTICKY, sizFIXEDSTICKY, id,
                        true);
    });
}

CPane* UAddDITLItems::AddDITLPicture(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                     const tDITLItem& item, CBureaucrat* supervisor) {
    short id = 0;
    // Data too short for an id makes no pane instead of raising an error.
    if (!ItemResourceID(item, &id)) return nullptr;
    return Made<CPicture>([&](CPicture* picture) {
        picture->IPicture(enclosure, supervisor, width, height, short(hPlace), short(vPlace), sizFIXEDSTICKY,
                          sizFIXEDSTICKY);
        // The picture is chosen after the pane has been set up with the item's own size.
        picture->UsePICT(id);
    });
}

TCFString UAddDITLItems::ParseCommand(const TCFString& text, long* command) {
    if (gBartender) return gBartender->ParseItemString(text, command);
    // Without a shared bartender a temporary one does the parsing, so item lists can be built in a
    // program that has set up no menus.
    CBartender parser;
    return parser.ParseItemString(text, command);
}

CButton* UAddDITLItems::AddButtonFromCntl(short resID, CView* enclosure, CBureaucrat* supervisor) {
    return Made<CButton>([&](CButton* button) {
        button->IButton(resID, enclosure, supervisor);
        long command = 0;
        // The title comes from the template and may hold a command, just as an item's text may. It
        // is read back from the finished button, split, and set again without the command part.
        TCFString title = ParseCommand(button->GetTitle(), &command);
        button->SetTitle(title);
        button->SetClickCmd(command);
    });
}

// Appends to out and moves position up to the stop character, which it does not consume, or to the
// end of the text. With the text 12,5 and a comma as stop, a position of 0 becomes 2 and out gains
// 12; the caller must step over the comma itself.
void UAddDITLItems::CollectUntil(char stop, const std::string& text, size_t* position, std::string* out) {
    while (*position < text.size() && text[*position] != stop)
        out->push_back(text[(*position)++]);
}
