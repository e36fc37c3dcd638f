/*
 * Builds a platform pop-up button from a 'CNTL' resource, a pane template or plain arguments, and
 * keeps a menu lent to it while it is used. Each way of making one ends in MakePopupControl, which
 * needs the pane's frame to be set, and then InitPopupButton, which attaches the menu and the
 * first value. Afterwards reading, setting, drawing and clicking each hold a StPopupMenuSetter for
 * their duration, and the lending reaches the button through SetControlMenuData. That method puts
 * the button's range and value back, so they survive each change of menu.
 */
#include "src/framework/controls/CStdPopupControl.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/hiview/HIView.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The template words this class reads, after the pane's.
constexpr size_t kTemplateSize = 30;
constexpr size_t kHeightAt = 8;
constexpr size_t kVPlaceAt = 12;
constexpr size_t kMenuIDAt = 22;
constexpr size_t kWindowFontAt = 26;
constexpr size_t kVariableWidthAt = 28;

// The pane's template words from offset 6: width, height, place, sizing,
// automatic refresh, print clip.
constexpr size_t kWidthAt = 6;
constexpr size_t kHPlaceAt = 10;
constexpr size_t kHSizingAt = 14;
constexpr size_t kVSizingAt = 16;

// The 'CNTL' fields: bounds, value, visible, maximum, minimum, procedure,
// reference constant, title.
constexpr size_t kCntlVisibleAt = 10;
constexpr size_t kCntlMaxAt = 12;
constexpr size_t kCntlMinAt = 14;
constexpr size_t kCntlProcAt = 16;
constexpr size_t kCntlTitleAt = 22;

// Reads a big-endian 16-bit word at a byte offset. Nothing is checked here, so the data must reach
// at least to at + 2.
short Word(const void* data, size_t at) { return short(ReadBE16(static_cast<const UInt8*>(data) + at)); }
void PutWord(void* data, size_t at, short value) { WriteBE16(static_cast<UInt8*>(data) + at, UInt16(value)); }

// The Mac Roman title of a 'CNTL'.
TCFString CntlTitle(Handle cntl) {
    // With 22 bytes or fewer there is no length byte to read, so the title is empty.
    if (GetHandleSize(cntl) <= Size(kCntlTitleAt)) return TCFString();
    const UInt8* data = reinterpret_cast<const UInt8*>(*cntl);
    Str255 title{};
    // The stated length is cut to the bytes present: a handle of 30 bytes holds at most 30 - 22 -
    // 1 = 7 characters, whatever its length byte says.
    size_t length = std::min<size_t>(data[kCntlTitleAt], size_t(GetHandleSize(cntl)) - kCntlTitleAt - 1);
    title[0] = UInt8(length);
    std::memcpy(title + 1, data + kCntlTitleAt + 1, length);
    return TCFString(title);
}

// Keeps the dependents from hearing a broadcast while it lives; the
// supervisor still hears it.
class StQuietDependents {
public:
    explicit StQuietDependents(CCollaborator* collaborator) : fCollaborator(collaborator) {
        // The list is copied in full before the first removal, since removing while counting
        // through it would shift the items.
        if (CPtrArray_CCollaborator* list = collaborator->GetDependents())
            for (long i = 1; i <= list->GetNumItems(); ++i)
                fSaved.push_back(list->NthItem(i));
        for (CCollaborator* dependent : fSaved)
            fCollaborator->RemoveDependent(dependent);
    }
    ~StQuietDependents() {
        for (CCollaborator* dependent : fSaved)
            fCollaborator->AddDependent(dependent);
    }
    StQuietDependents(const StQuietDependents&) = delete;
    StQuietDependents& operator=(const StQuietDependents&) = delete;

private:
    CCollaborator* fCollaborator;
    std::vector<CCollaborator*> fSaved;
};

} // namespace

CStdPopupControl::~CStdPopupControl() {
    // The handler goes before the control, because it carries this pane as its data and would draw
    // through it.
    if (fViewDrawHandler) RemoveEventHandler(fViewDrawHandler);
    if (!fMacControl) return;
    if (HIViewGetSuperview(fMacControl)) {
        HIViewRemoveFromSuperview(fMacControl);
        CFRelease(fMacControl);
    }
    // Pairs with the CFRetain in MakePopupControl, which kept the control alive until here.
    CFRelease(fMacControl);
    fMacControl = nullptr;
}

void CStdPopupControl::IStdPopupControl(short cntlID, CView* enclosure, CBureaucrat* supervisor) {
    Handle cntl = FailNILRes(GetResource('CNTL', cntlID));
    // The fixed fields end at offset 22, where the title begins; anything shorter cannot be read
    // in full.
    if (GetHandleSize(cntl) < Size(kCntlTitleAt)) Fail(resNotFound);
    // Rect order is top, left, bottom, right: words 10, 20, 32, 180 give a width of 160 and a
    // height of 22.
    Rect bounds{Word(*cntl, 0), Word(*cntl, 2), Word(*cntl, 4), Word(*cntl, 6)};
    // Tested as the single byte at offset 10, not as a word.
    bool visible = (*cntl)[kCntlVisibleAt] != 0;
    SInt16 procID = Word(*cntl, kCntlProcAt);
    TCFString title = CntlTitle(cntl);
    // The resource id goes along because the next method reads the title width and the menu id
    // from the same resource again.
    INewStdPopupControl(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top), bounds.left,
                        bounds.top, title, visible, procID, enclosure, supervisor, cntlID);
}

void CStdPopupControl::IStdPopupControl(short menuID, CView* enclosure, CBureaucrat* supervisor, short width,
                                        short, short hPlace, short vPlace) {
    std::array<char, kTemplateSize> data{};
    PutWord(data.data(), 0, 1); // visible
    PutWord(data.data(), 2, 1); // active
    PutWord(data.data(), 4, 1); // wants clicks
    if (width == 0 && enclosure) {
        LongRect frame;
        enclosure->GetFrame(&frame);
        // In an enclosure 300 wide with hPlace 20, the width becomes 300 - 20 - 10 = 270.
        width = short(frame.right - frame.left - hPlace - 10);
    }
    PutWord(data.data(), kWidthAt, width);
    PutWord(data.data(), kHeightAt, kPopupHeight);
    PutWord(data.data(), kHPlaceAt, hPlace);
    PutWord(data.data(), kVPlaceAt, vPlace);
    PutWord(data.data(), kHSizingAt, sizFIXEDSTICKY);
    PutWord(data.data(), kVSizingAt, sizFIXEDSTICKY);
    PutWord(data.data(), kMenuIDAt, menuID);
    PutWord(data.data(), kWindowFontAt, 0);
    PutWord(data.data(), kVariableWidthAt, 1);
    IViewTemp(enclosure, supervisor, data.data());
}

void CStdPopupControl::INewStdPopupControl(short width, short height, short hPlace, short vPlace,
                                           const TCFString& title, bool visible, SInt16 procID, CView* enclosure,
                                           CBureaucrat* supervisor, short cntlID) {
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, sizFIXEDSTICKY, sizFIXEDSTICKY);
    Handle cntl = FailNILRes(GetResource('CNTL', cntlID));
    if (GetHandleSize(cntl) < Size(kCntlTitleAt)) Fail(resNotFound);
    short titleWidth = Word(*cntl, kCntlMaxAt);
    short menuID = Word(*cntl, kCntlMinAt);
    if (titleWidth > 0) {
        // With 100 reserved and a title measuring 60, the left edge moves in by 40 and the title
        // width becomes 60, so the box still begins where it would have. A title that does not fit
        // leaves the frame alone and passes -1 on.
        short justified = JustifyTitle(title, titleWidth);
        if (justified >= 0) {
            Rect delta{0, short(titleWidth - justified), 0, 0};
            ChangeSize(&delta, false);
        }
        titleWidth = justified;
    } else if (titleWidth < -1) {
        // A width below -1 is taken as it is, without justifying: -80 becomes 80. The values 0 and
        // -1 pass through unchanged.
        titleWidth = short(-titleWidth);
    }
    MakePopupControl(title, visible, procID, menuID, titleWidth);
    InitPopupButton(menuID, 0, 1);
    Refresh();
}

void CStdPopupControl::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    std::array<char, kTemplateSize> copy;
    // The caller's template is const, so place and height are corrected in a copy.
    std::memcpy(copy.data(), data, kTemplateSize);
    fUsesWindowFont = Word(data, kWindowFontAt) != 0;
    short height = Word(data, kHeightAt);
    if (height < kPopupHeight) {
        // A height of 16 at place 50 becomes 22 at place 44; the bottom edge is 66 both times.
        PutWord(copy.data(), kVPlaceAt, short(Word(data, kVPlaceAt) - (kPopupHeight - height)));
        PutWord(copy.data(), kHeightAt, kPopupHeight);
    }
    CPane::IViewTemp(enclosure, supervisor, copy.data());
    short menuID = Word(data, kMenuIDAt);
    TCFString title;
    if (MenuRef menu = GetMenu(menuID == kNoMenuID ? kEmptyMenuID : menuID)) {
        CFStringRef text = nullptr;
        // Adopt takes over the reference the copy call returned, so it is not released here.
        if (CopyMenuTitleAsCFString(menu, &text) == noErr) title = TCFString::Adopt(text);
        ReleaseMenu(menu);
    }
    // With the window font the title is not measured, and -1 goes on as its width.
    short titleWidth = fUsesWindowFont ? -1 : GetTitleWidth(&title);
    SInt16 procID = SInt16(kPopupProc + (fUsesWindowFont ? useWFont : 0) +
                           (Word(data, kVariableWidthAt) == 0 ? kControlPopupFixedWidthVariant : 0));
    MakePopupControl(title, IsVisible(), procID, menuID, titleWidth);
    InitPopupButton(menuID, 0, 1);
    Refresh();
}

void CStdPopupControl::MakePopupControl(const TCFString& title, bool visible, SInt16 procID, short menuID,
                                        short titleWidth) {
    PokeVisible(visible);
    Rect bounds;
    FrameToWindR(&fFrame, &bounds);
    CWindow* window = GetWindow();
    Str255 macTitle;
    title.PString(macTitle, 255);
    // For a pop-up button the minimum at creation is the menu id and the maximum is the title
    // width. They serve as a real range only once SetMenuMinMax has run.
    fMacControl = NewControl(window ? window->GetMacWindow() : nullptr, &bounds, macTitle, visible, 1, menuID,
                             titleWidth, procID, SRefCon(this));
    FailNIL(fMacControl);
    CFRetain(fMacControl);
    EmbedControlInParentHIView(nullptr);
    // A compositing window draws the button by itself, never through Draw:
    // without the menu lent then, the button shows an empty box.
    if (fViewDrawHandler) RemoveEventHandler(fViewDrawHandler);
    fViewDrawHandler = nullptr;
    static const EventTypeSpec kViewDraw = {kEventClassControl, kEventControlDraw};
    // One callback serves all pop-ups; the pane it works for arrives as the handler's data.
    static EventHandlerUPP handler = NewEventHandlerUPP(&CStdPopupControl::HandleViewDraw);
    InstallEventHandler(GetControlEventTarget(fMacControl), handler, 1, &kViewDraw, this, &fViewDrawHandler);
}

OSStatus CStdPopupControl::HandleViewDraw(EventHandlerCallRef callRef, EventRef event, void* data) {
    auto* pane = static_cast<CStdPopupControl*>(data);
    StPopupMenuSetter lend(pane, pane->fMenu);
    // The platform's own drawing runs inside this call, while the menu is still lent; the lending
    // ends on return.
    return CallNextEventHandler(callRef, event);
}

void CStdPopupControl::InitPopupButton(short menuID, ResType resType, short initialItem) {
    SetMenuID(menuID);
    Refresh();
    // Resource names are appended before the range is set below, so that the range can count them.
    if (fMenu && resType) AppendResMenu(resType);
    // From here to the end of the method the dependents are detached, so the initial value does
    // not reach them as a user's choice.
    StQuietDependents quiet(this);
    SetMenuMinMax();
    SetValue(initialItem);
}

short CStdPopupControl::GetValue() const {
    auto* self = const_cast<CStdPopupControl*>(this);
    StPopupMenuSetter lend(self, fMenu);
    return CControl::GetValue();
}

void CStdPopupControl::SetValue(short item) {
    StPopupMenuSetter lend(this, fMenu);
    // The range is set first, because a control pins a new value to the range it has.
    SetMenuMinMax();
    CControl::SetValue(item);
}

void CStdPopupControl::Draw(Rect* area) {
    StPopupMenuSetter lend(this, fMenu);
    CControl::Draw(area);
}

void CStdPopupControl::DoClick(Point hitPt, short modifiers, long when) {
    short before = GetValue();
    {
        StPopupMenuSetter lend(this, fMenu);
        // The inner block ends the lending before GetValue starts one of its own.
        CControl::DoClick(hitPt, modifiers, when);
    }
    short after = GetValue();
    // Choosing the current item again sends neither the notice nor the command. An item whose
    // command is 0 sends the notice alone.
    if (after != before) {
        BroadcastChange(kItemChanged, &after);
        if (long command = GetItemTCLCommand(after)) DoCommand(command);
    }
    Refresh();
}

void CStdPopupControl::SetControlMenuData(MenuRef menu) {
    if (!fMacControl) return;
    if (!menu) menu = GetEmptyMenuH();
    // The platform's button sizes its range by the menu it is given; the
    // range and the value are the controller's, so they outlive the lending.
    SInt32 value = GetControl32BitValue(fMacControl);
    SInt32 minimum = GetControl32BitMinimum(fMacControl);
    SInt32 maximum = GetControl32BitMaximum(fMacControl);
    // Drawing lends the menu too: a lending that marked the button for
    // redrawing would ask for the next update from inside this one, forever.
    bool neededDisplay = HIViewGetNeedsDisplay(fMacControl);
    FailOSErr(SetControlData(fMacControl, kControlEntireControl, kControlPopupButtonMenuHandleTag, sizeof menu,
                             &menu));
    // The range goes back before the value; the other way round, the value could be pinned to the
    // range of the menu just given.
    SetControl32BitMaximum(fMacControl, maximum);
    SetControl32BitMinimum(fMacControl, minimum);
    SetControl32BitValue(fMacControl, value);
    // Takes away just the mark made by this call; one that was there before stays.
    if (!neededDisplay) HIViewSetNeedsDisplay(fMacControl, false);
}

TCFString CStdPopupControl::MenuTitle() const {
    if (!fMenu) return TCFString();
    CFStringRef title = nullptr;
    if (CopyMenuTitleAsCFString(fMenu, &title) != noErr) return TCFString();
    return TCFString::Adopt(title);
}

ThemeFontID CStdPopupControl::TitleFont() const {
    return fUsesWindowFont ? kThemeApplicationFont : kThemeSystemFont;
}

short CStdPopupControl::GetTitleWidth(const TCFString* title) {
    TCFString text = title ? *title : MenuTitle();
    if (text == TCFString(" ")) text = TCFString();
    if (text.IsEmpty()) return 0;
    // "Size" is measured as "Size:"; if that is 40 wide, the answer is 40 + 12 = 52.
    if (!text.HasSuffix(TCFString(":"))) text += TCFString(":");
    return short(CFDraw::StringWidth(text, CFDrawContext(TitleFont())) + kTitleMargin);
}

short CStdPopupControl::JustifyTitle(const TCFString& title, short width) {
    if (title.IsEmpty()) return 0;
    short justified = short(CFDraw::StringWidth(title, CFDrawContext(kThemeSystemFont)) + kJustifyMargin);
    // The fit is strict: a text 49 wide gives 49 + 11 = 60, which fits into 61 but not into 60.
    return justified < width ? justified : -1;
}

short CStdPopupControl::GetBoxHOrigin() { return short(fHPlace + GetTitleWidth()); }

short CStdPopupControl::AlignPopup(short boxOrigin) {
    short origin = short(std::abs(boxOrigin));
    // With the pane at 20 and a title of 52 the box begins at 72; asked for 90, the left edge
    // moves by 18. The sign of boxOrigin is dropped.
    short difference = short(origin - GetBoxHOrigin());
    if (difference != 0) {
        Rect delta{0, difference, 0, 0};
        ChangeSize(&delta, true);
    }
    return GetBoxHOrigin();
}

void CStdPopupControl::AlignXPopups(CStdPopupControl* first, CStdPopupControl* second) {
    short a = first->GetBoxHOrigin();
    short b = second->GetBoxHOrigin();
    // The box further right stays where it is, and equal origins move neither.
    if (a < b)
        first->AlignPopup(b);
    else if (b < a)
        second->AlignPopup(a);
}
