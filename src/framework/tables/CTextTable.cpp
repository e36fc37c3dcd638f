/*
 * Offers a list's selected rows as text plus a style record, on the clipboard and in drags. DoCopy
 * and AddDragFlavors both take the text from the virtual GetText and the style from
 * NewStyleRecord, whose handle an StHandle disposes of when the scope ends. GetDragRegion attaches
 * the outline to the item number that AddDragFlavors fills, so both must keep using kTextItem. The
 * two text helpers are static and use no object state.
 */
#include "src/framework/tables/CTextTable.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/processes/ScriptManager.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/drag/CDragTask.h"
#include "src/framework/menus/CBartender.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr ItemReference kTextItem = 1;
// CreateStylRec writes bytes 0 to 21. NewStyleRecord's handle is 24 bytes long and cleared, so its
// last two bytes stay zero.
constexpr Size kStyleRecordBytes = 22;
constexpr UInt16 kLineHeight = 11, kAscent = 9, kPointSize = 9;

// Owns a handle for the length of a scope.
class StHandle {
public:
    explicit StHandle(Handle h) : fHandle(h) {}
    ~StHandle() { DisposeHandle(fHandle); }
    StHandle(const StHandle&) = delete;
    StHandle& operator=(const StHandle&) = delete;
    Handle Get() const { return fHandle; }

private:
    Handle fHandle;
};

} // namespace

void CreateStylRec(Handle style) {
    if (!style || GetHandleSize(style) < kStyleRecordBytes) Fail(paramErr);
    short font = GetScriptManagerVariable(smSysScript) == smRoman ? short(kFontIDMonaco) : short(applFont);
    // Locked because bytes is a raw pointer into a relocatable block.
    HLock(style);
    auto* bytes = reinterpret_cast<UInt8*>(*style);
    WriteBE16(bytes + 0, 1);           // runs
    WriteBE32(bytes + 2, 0);           // first character of the run
    WriteBE16(bytes + 6, kLineHeight); // line height
    WriteBE16(bytes + 8, kAscent);     // ascent
    WriteBE16(bytes + 10, UInt16(font));
    bytes[12] = 0; // plain
    bytes[13] = 0;
    WriteBE16(bytes + 14, kPointSize);
    WriteBE16(bytes + 16, 0); // black
    WriteBE16(bytes + 18, 0);
    WriteBE16(bytes + 20, 0);
    HUnlock(style);
}

Handle CTextTable::NewStyleRecord() {
    Handle style = NewHandleClear(kStyleRecordSize);
    if (!style) Fail(memFullErr);
    CreateStylRec(style);
    return style;
}

// --- Menus and commands

void CTextTable::UpdateMenus() {
    CDraggableArrayPane::UpdateMenus();
    if (GetRowCount() > 0 && gBartender) gBartender->EnableCmd(kCopyCommand);
}

void CTextTable::DoCommand(long command) {
    if (command == kCopyCommand) {
        DoCopy();
        return;
    }
    CDraggableArrayPane::DoCommand(command);
}

void CTextTable::DoCopy() {
    // Made before the scrap is emptied, so a failed allocation leaves the earlier clipboard
    // contents alone.
    StHandle style(NewStyleRecord());
    gClipboard->EmptyScrap();
    gClipboard->PutString(GetText());
    gClipboard->PutData(kStyleType, style.Get());
}

TCFString CTextTable::GetText() { return TCFString(); }

// --- Dragging

void CTextTable::AddDragFlavors(CDragTask& task) {
    if (GetRowCount() == 0) return;
    task.AddString(kTextItem, GetText().StringRef(), 0);
    StHandle style(NewStyleRecord());
    HLock(style.Get());
    task.AddFlavor(kTextItem, kStyleType, *style.Get(), GetHandleSize(style.Get()), 0);
    HUnlock(style.Get());
}

void CTextTable::GetDragRegion(CDragTask& task) {
    Rect bounds;
    if (!SelectionBounds(&bounds)) return;
    RgnHandle all = NewRgn();
    RgnHandle cellRegion = NewRgn();
    for (short row = bounds.top; row < bounds.bottom; ++row)
        for (short col = bounds.left; col < bounds.right; ++col) {
            Point cell{row, col};
            if (!IsSelected(cell)) continue;
            LongRect pixels, visible;
            GetCellRect(cell, &pixels);
            // Cells outside the aperture add nothing, and when no cell remains the item gets no
            // region.
            if (!SectLongRect(&pixels, &fAperture, &visible)) continue;
            GetCellDragRegion(cellRegion, cell);
            UnionRgn(all, cellRegion, all);
        }
    if (!EmptyRgn(all)) {
        // The cells' regions are in window coordinates, the task reads the
        // region in those of the prepared port.
        LongPt windowOrigin;
        // The place where the window's (0, 0) falls in the port is the shift: at h 15, v 40 the
        // region moves 15 right and 40 down.
        WindToFrame(Point{0, 0}, &windowOrigin);
        Point port;
        FrameToQD(&windowOrigin, &port);
        OffsetRgn(all, port.h, port.v);
        task.SetItemRegion(kTextItem, all);
    }
    DisposeRgn(cellRegion);
    DisposeRgn(all);
}

// --- Text helpers

TCFString CTextTable::PadString(const TCFString& line, const TCFString& text, long width) {
    // The width counts text alone, not line. For width 400 and a text of 10 characters, the
    // missing 390 are added as 176, 176 and 38 spaces; a text longer than width is kept whole.
    static const TCFString spaces(std::string(size_t(kPaddingPiece), ' ').c_str());
    TCFString result = line + text;
    for (long missing = width - text.Length(); missing > 0; missing -= kPaddingPiece)
        result = result + (missing >= kPaddingPiece ? spaces : spaces.Substring(0, missing));
    return result;
}

TCFString CTextTable::ReplaceCarriageReturns(const TCFString& text) {
    std::vector<UniChar> units(size_t(text.Length()));
    // An empty vector may have no buffer to pass on, and there is nothing to replace.
    if (units.empty()) return text;
    text.Unicode(long(units.size()), units.data());
    // Units are swapped one for one, so the length and the offsets stay the same.
    std::replace(units.begin(), units.end(), UniChar(13), UniChar(' '));
    return TCFString::Adopt(CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
}
