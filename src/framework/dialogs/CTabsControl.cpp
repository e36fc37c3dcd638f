/*
 * Builds a tab control from a 'CNTL' template or from given values, then makes one pane for each
 * id in its 'tabP' list. ITabsControl unpacks the template and passes its parts to
 * INewTabsControl, which sets up the pane, then the Mac control and last the panels. Panels sit in
 * fPanels from index 0 while tab numbers and control values start at 1, so lookups by tab subtract
 * 1. A click goes through DoGoodClick to SetValue, which swaps the panels before CControl takes
 * the value.
 */
#include "src/framework/dialogs/CTabsControl.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/graphics/CBackgroundEnvirons.h"
#include "src/foundation/graphics/LongRect.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/dialogs/UAddDITLItems.h"

#include <algorithm>
#include <vector>

namespace {

constexpr short kClipOutset = 10;
// The 'CNTL' template: bounds, value, ..., definition at 16, title at 22.
constexpr Size kValueOffset = 8;
constexpr Size kDefinitionOffset = 16;
constexpr Size kTitleOffset = 22;

// How far the tab strip of each definition reaches into the frame.
constexpr short kLargeStrip = 24;
constexpr short kSmallStrip = 19;

// The item list ids of the tabs, as many as the table keeps and the
// resource holds.
std::vector<short> PanelListIDs(short panelListID) {
    std::vector<short> ids;
    Handle list = GetResource('tabP', panelListID);
    // A missing list, or one too short for its count word, gives no ids, and MakePanels then makes
    // nothing.
    if (!list) return ids;
    Size size = GetHandleSize(list);
    if (size < 2) return ids;
    const auto* bytes = reinterpret_cast<const UInt8*>(*list);
    long count = SInt16(ReadBE16(bytes));
    // A 10-byte list has room for (10 - 2) / 2 = 4 ids, so a stored count of 6 becomes 4 and a
    // negative one 0. The kMaxPanels limit keeps MakePanels inside fPanels.
    count = std::clamp<long>(count, 0, std::min<long>(CTabsControl::kMaxPanels, long((size - 2) / 2)));
    for (long i = 0; i < count; ++i)
        ids.push_back(SInt16(ReadBE16(bytes + 2 + 2 * i)));
    return ids;
}

struct tSubviewsOf {
    CView* enclosure;
    std::vector<CView*> found;
};

// Returning false each time keeps MatchView walking, so the direct subviews are all gathered
// instead of just the first.
bool NoteSubview(CView* view, void* data) {
    auto* search = static_cast<tSubviewsOf*>(data);
    if (view->GetEnclosure() == search->enclosure) search->found.push_back(view);
    return false;
}

} // namespace

CTabsControl::CTabsControl() {
    SetClipOutset(kClipOutset, kClipOutset);
    SetWantsClicks(true);
}

void CTabsControl::ITabsControl(short resID, CView* enclosure, CBureaucrat* supervisor) {
    Handle resource = FailNILRes(GetResource('CNTL', resID));
    Size size = GetHandleSize(resource);
    // The title's length byte at offset 22 must exist, so a template of 22 bytes or fewer is
    // refused with the same error as a missing one.
    if (size <= kTitleOffset) {
        ReleaseResource(resource);
        Fail(resNotFound);
    }
    const auto* t = reinterpret_cast<const UInt8*>(*resource);
    Rect bounds{SInt16(ReadBE16(t)), SInt16(ReadBE16(t + 2)), SInt16(ReadBE16(t + 4)), SInt16(ReadBE16(t + 6))};
    auto value = SInt16(ReadBE16(t + kValueOffset));
    auto definition = SInt16(ReadBE16(t + kDefinitionOffset));
    // A title that claims more than the template holds is cut to what it holds.
    Str255 title{};
    // In a 30-byte template 30 - 22 - 1 = 7 bytes can belong to the title, so a length byte of 12
    // is cut to 7.
    title[0] = UInt8(std::min<Size>(t[kTitleOffset], size - kTitleOffset - 1));
    std::copy_n(t + kTitleOffset + 1, title[0], title + 1);
    ReleaseResource(resource);
    INewTabsControl(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top), bounds.left, bounds.top,
                    title, true, definition, enclosure, supervisor, value);
}

void CTabsControl::INewTabsControl(short width, short height, short h, short v, ConstStr255Param title,
                                   bool visible, short definition, CView* enclosure, CBureaucrat* supervisor,
                                   short panelListID) {
    IPane(enclosure, supervisor, width, height, h, v, sizELASTIC, sizELASTIC);
    SetWantsClicks(true);
    PokeVisible(visible);
    fDefinition = definition;
    NewMacControl(title, visible, panelListID, 0, 1, definition);
    SetControlReference(fMacControl, SRefCon(this));
    EmbedControlInParentHIView(nullptr);
    // The panels are sized by GetContentFrame, which reads fFrame and fDefinition, so both have to
    // be set before this call.
    MakePanels(panelListID);
}

void CTabsControl::MakePanels(short panelListID) {
    std::vector<short> itemLists = PanelListIDs(panelListID);
    LongRect content;
    GetContentFrame(&content);
    for (size_t i = 0; i < itemLists.size(); ++i) {
        auto* panel = new CPane;
        fPanels[i] = panel;
        // The panel is stored and counted before it is filled, so the array and the count agree
        // even when its item list raises an error.
        fNumPanels = short(i + 1);
        panel->IPane(this, this, short(content.right - content.left), short(content.bottom - content.top),
                     short(content.left), short(content.top), sizELASTIC, sizELASTIC);
        panel->SetWantsClicks(true);
        if (itemLists[i] != 0) {
            StStaticTextAsControls asControls(true);
            UAddDITLItems::AddDITLItems(itemLists[i], 0, panel);
        }
        // The first panel stays shown; the others are hidden once filled, until SetValue picks
        // them.
        if (i > 0) panel->Hide();
    }
}

// For large north tabs and a frame from 0, 0 to 200 down and 300 across, the top becomes 0 + 24 +
// 8 = 32, the left 8, the bottom 192 and the right 292. An unlisted definition gets the inset
// alone.
void CTabsControl::GetContentFrame(LongRect* r) const {
    *r = fFrame;
    switch (fDefinition) {
    case kControlTabLargeNorthProc: r->top += kLargeStrip; break;
    case kControlTabSmallNorthProc: r->top += kSmallStrip; break;
    case kControlTabLargeSouthProc: r->bottom -= kLargeStrip; break;
    case kControlTabSmallSouthProc: r->bottom -= kSmallStrip; break;
    case kControlTabLargeEastProc: r->right -= kLargeStrip; break;
    case kControlTabSmallEastProc: r->right -= kSmallStrip; break;
    case kControlTabLargeWestProc: r->left += kLargeStrip; break;
    case kControlTabSmallWestProc: r->left += kSmallStrip; break;
    default: break;
    }
    r->top += kContentInset;
    r->left += kContentInset;
    r->bottom -= kContentInset;
    r->right -= kContentInset;
}

void CTabsControl::ApplyTabPanelBackground(short n) {
    if (n < 1 || n > fNumPanels) return;
    tSubviewsOf subviews{fPanels[n - 1], {}};
    // The walk is finished before a view is changed; views nested deeper than the panel's own
    // subviews are passed over.
    fPanels[n - 1]->MatchView(&NoteSubview, &subviews);
    for (CView* view : subviews.found)
        DoApplyPanelBackground(view);
}

void CTabsControl::DoApplyPanelBackground(CView* view) {
    auto* control = dynamic_cast<CControl*>(view);
    if (!control) return;
    control->AppendEnvirons(new CBackgroundEnvirons(control, CBackgroundEnvirons::kTabPaneBackground));
}

void CTabsControl::DoGoodClick(short part) {
    SetValue(part);
}

// With three panels, a value of 2 hides panels 1 and 3 and then shows fPanels[1]. A value of 5
// matches no panel and leaves them as they are, yet still goes on to CControl.
void CTabsControl::SetValue(short value) {
    if (value >= 1 && value <= fNumPanels) {
        for (short i = 1; i <= fNumPanels; ++i)
            if (i != value) fPanels[i - 1]->Hide();
        fPanels[value - 1]->Show();
    }
    CControl::SetValue(value);
}
