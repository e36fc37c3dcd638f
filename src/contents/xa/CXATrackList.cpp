#include "src/contents/xa/CXATrackList.h"

#include "src/disc/tracks/CTrack.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/views/CFDraw.h"

#include <algorithm>

namespace {

constexpr short kFlushRight = -1;
constexpr short kFlushLeft = -2;

} // namespace

CTrack* CXATrackList::TrackAt(short row) const {
    auto* tracks = dynamic_cast<CVoidPtrArray*>(GetArray());
    return tracks ? static_cast<CTrack*>(tracks->NthItem(row + 1)) : nullptr;
}

TCFString CXATrackList::DurationText(CTrack* track) {
    return SectorsToTime(track->GetNumSectors() + kLeadInSectors, true);
}

TCFString CXATrackList::SizeText(CTrack* track) {
    short size = track->GetSectorSize();
    return size == 0 ? TCFString(kMessages, kUnknownSizeItem) : TCFString::Int(size);
}

void CXATrackList::DrawCell(Point cell, Rect* frame) {
    CFDrawContext plain(kThemeSmallSystemFont);
    long baseline = frame->top + kBaseline;
    CFDraw::DrawString(TCFString::Int(short(cell.v + 1)), CFDrawContext(plain).SetJustification(kFlushRight),
                       frame->left + kNumberRight, baseline, 0, truncEnd);
    CTrack* track = TrackAt(cell.v);
    if (!track) return;
    TCFString name, info;
    track->GetDescription(name, info, nullptr);
    long nameWidth = std::max(0, frame->right - frame->left - kRightColumns);
    if (nameWidth > 0)
        CFDraw::DrawString(name, CFDrawContext(kThemeSmallEmphasizedSystemFont).SetJustification(kFlushLeft),
                           frame->left + kNameLeft, baseline, nameWidth, truncMiddle);
    CFDrawContext left = CFDrawContext(plain).SetJustification(kFlushLeft);
    CFDraw::DrawString(DurationText(track), left, frame->right - kTimeFromRight, baseline, 0, truncEnd);
    CFDraw::DrawString(SizeText(track), left, frame->right - kSizeFromRight, baseline, 0, truncEnd);
}
