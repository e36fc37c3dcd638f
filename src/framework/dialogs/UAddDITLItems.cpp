#include "src/framework/dialogs/UAddDITLItems.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/graphics/LongRect.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/views/CPane.h"
#include "src/framework/views/CStaticTextControl.h"

#include <algorithm>
#include <vector>

namespace {

constexpr long kItemHeaderSize = 14;
constexpr long kMaxStaticText = 255;

short ReadBE16(const UInt8* p) {
    return short((p[0] << 8) | p[1]);
}

// The items of the list in order; stops with -50 at an item that runs past
// the end, after the ones before it were read.
std::vector<tDITLItem> ReadItems(const UInt8* bytes, long size, bool* truncated) {
    std::vector<tDITLItem> items;
    *truncated = false;
    if (size < 2) {
        *truncated = true;
        return items;
    }
    long count = long(ReadBE16(bytes)) + 1;
    long at = 2;
    for (long n = 0; n < count; ++n) {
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
        at += kItemHeaderSize + length + (length & 1);
    }
    return items;
}

struct tEnclosureSearch {
    CView* parent;
    const Rect* r;
};

// Only the parent's own subviews are candidates; the walk meets them in
// their order.
bool EnclosesItem(CView* view, void* data) {
    auto* search = static_cast<tEnclosureSearch*>(data);
    const Rect* r = search->r;
    return view->GetEnclosure() == search->parent && view->Contains(Point{r->top, r->left}) &&
           view->Contains(Point{r->bottom, r->right});
}

CView* FirstSubviewAround(CView* parent, const Rect* r) {
    tEnclosureSearch search{parent, r};
    return parent->MatchView(&EnclosesItem, &search);
}

void WindowToEnclosure(CView* enclosure, Point corner, long* h, long* v) {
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

CPane* AddItem(const tDITLItem& item, CView* view) {
    CView* enclosure = UAddDITLItems::FindEnclosingView(&item.bounds, view);
    short width = short(item.bounds.right - item.bounds.left);
    short height = short(item.bounds.bottom - item.bounds.top);
    long h = 0;
    long v = 0;
    WindowToEnclosure(enclosure, Point{item.bounds.top, item.bounds.left}, &h, &v);
    switch (item.kind & ~UAddDITLItems::kDisabledBit) {
    case UAddDITLItems::kStaticTextItem:
        return UAddDITLItems::AddDITLStatText(width, height, h, v, enclosure, item, view);
    default:
        return nullptr;
    }
}

// The list stays in memory, and keeps its state, while it is read.
class StListState {
public:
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

} // namespace

void UAddDITLItems::AddDITLItems(short resID, long firstID, CView* view) {
    Handle list = FailNILRes(GetResourceCanFail('DITL', resID));
    bool truncated = false;
    std::vector<tDITLItem> items;
    {
        StListState state(list);
        items = ReadItems(reinterpret_cast<const UInt8*>(*list), GetHandleSize(list), &truncated);
    }
    for (size_t n = 0; n < items.size(); ++n) {
        CPane* pane = AddItem(items[n], view);
        if (!pane) continue;
        pane->SetID(firstID + long(n) + 1);
        if (!(items[n].kind & kDisabledBit)) pane->SetWantsClicks(true);
    }
    if (truncated) Fail(paramErr);
}

CView* UAddDITLItems::FindEnclosingView(const Rect* r, CView* view) {
    CView* found = view;
    while (CView* sub = FirstSubviewAround(found, r)) found = sub;
    return found;
}

CPane* UAddDITLItems::AddDITLStatText(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                      const tDITLItem& item, CBureaucrat* supervisor) {
    if (!item.data.empty() && item.data[0] == '@') return nullptr;
    if (!CDLOGDialog::sStaticTextAsControls) return nullptr;
    Str255 text;
    size_t length = std::min<size_t>(item.data.size(), kMaxStaticText);
    text[0] = UInt8(length);
    std::copy_n(item.data.data(), length, text + 1);
    auto* control = new CStaticTextControl;
    try {
        control->IStaticTextControl(enclosure, supervisor, width, height, short(hPlace), short(vPlace),
                                    TCFString(text), -1, -1, -1, -100, nullptr, nullptr);
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}
