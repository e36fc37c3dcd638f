/*
 * Draws the candidate discs as rows of two columns, artist and title. DrawCell asks GetRowTexts
 * for the row's 1024-byte element, which holds both texts at fixed offsets, and draws each cut to
 * its column. Rows count from 0, array items from 1.
 */
#include "src/audio/titles/CTitlesTable.h"

#include "src/foundation/collections/CArray.h"
#include "src/framework/views/CFDraw.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr short kArtistLeft = 2;
constexpr short kArtistWidth = 160;
constexpr short kTitleLeft = 172;
constexpr short kTitleRightMargin = 177;
constexpr short kBaseline = 12;
constexpr short kFlushLeft = -2;

// The element's text of at most 511 bytes, up to its terminator.
TCFString TextAt(const char* bytes) {
    // strnlen stops at 511 bytes, so a field without a terminator is not read into the next one.
    return TCFString(std::string(bytes, strnlen(bytes, CTitlesTable::kTextSize - 1)).c_str(),
                     kCFStringEncodingUTF8);
}
} // namespace

CTitlesTable::~CTitlesTable() = default;

void CTitlesTable::ITitlesTable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                                short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IDraggableArrayPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    SetDefaults(0, kRowHeight);
    SetWantsClicks(true);
}

void CTitlesTable::GetRowTexts(short row, TCFString& artist, TCFString& title) const {
    artist = TCFString();
    title = TCFString();
    CArray* list = GetArray();
    if (!list || row < 0 || row >= list->GetNumItems()) return;
    std::vector<char> element(kElementSize, 0);
    // Row 0 is item 1. The buffer must hold a whole element, as GetArrayItem is given no size.
    list->GetArrayItem(element.data(), row + 1);
    artist = TextAt(element.data());
    title = TextAt(element.data() + kTextSize);
}

void CTitlesTable::DrawCell(Point cell, Rect* frame) {
    TCFString artist, title;
    GetRowTexts(cell.v, artist, title);
    CFDrawContext context(kThemeSmallSystemFont, IsActive() ? kThemeStateActive : kThemeStateInactive);
    context.SetJustification(kFlushLeft);
    CFDraw::DrawString(artist, context, frame->left + kArtistLeft, frame->top + kBaseline, kArtistWidth,
                       truncEnd);
    // A cell 400 wide leaves 223 for the title; one narrower than 177 gives 0 rather than a
    // negative width.
    long width = std::max(0, frame->right - frame->left - kTitleRightMargin);
    CFDraw::DrawString(title, context, frame->left + kTitleLeft, frame->top + kBaseline, width, truncEnd);
}
