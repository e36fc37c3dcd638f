/*
 * Works out and paints a pane's border with QuickDraw. Settings come from the constructors, the
 * setters, or a 'PBrd' record that IResPaneBorder passes through the setters. DrawBorder has
 * CalcBorderRect grow the pane's rectangle to the border's outer edge, sets the pen, and hands the
 * result to DrawPlainBorder, which draws inwards from that edge. Both must use the same pen and
 * shadow sizes, or strokes would fall outside the area reported as covered. SetShadow and
 * SetRounding overwrite the border flags, so the order of calls matters.
 */
#include "src/framework/borders/CPaneBorder.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Patterns.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/StResource.h"

#include <cstring>

namespace {

constexpr Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr size_t kPBrdSize = 30;

short Field(const UInt8* record, size_t offset) {
    return short(ReadBE16(record + offset));
}

} // namespace

CPaneBorder::CPaneBorder() : fPattern(kBlack) {}

CPaneBorder::CPaneBorder(long flags) : CPaneBorder() {
    fBorderFlags = flags;
}

void CPaneBorder::IPaneBorder(long flags) {
    fBorderFlags = flags;
}

void CPaneBorder::IResPaneBorder(short resID) {
    // A short record reads as if its missing bytes were zero.
    UInt8 record[kPBrdSize] = {};
    {
        StResource resource('PBrd', resID);
        Size size = GetHandleSize(resource.Get());
        std::memcpy(record, *resource.Get(), size_t(size) < kPBrdSize ? size_t(size) : kPBrdSize);
    }
    short patternID = Field(record, 20);
    Pattern pattern = patternID != 0 ? GetPat(patternID) : kBlack;
    SetPattern(&pattern);
    // The flags go in before the shadow and the rounding, because SetBorderFlags with anything but
    // a full frame would drop a shadow set earlier.
    SetBorderFlags(long(ReadBE32(record)));
    SetPenSize(Field(record, 6), Field(record, 4));
    short shadowV = Field(record, 12), shadowH = Field(record, 14);
    if (shadowV > 0 && shadowH > 0) SetShadow(Field(record, 10), Field(record, 8), shadowH, shadowV);
    // A shadow wins over rounding: SetShadow has just turned the flags into a full frame, so this
    // test then fails even if the record asked for round corners.
    if (fBorderFlags & kBorderRoundRect) SetRounding(Field(record, 18), Field(record, 16));
    Rect margin = {Field(record, 22), Field(record, 24), Field(record, 26), Field(record, 28)};
    SetMargin(&margin);
}

Pattern CPaneBorder::GetPat(short patternID) {
    PatHandle resource = FailNILRes(::GetPattern(patternID));
    // The pattern is copied out before HPurge, since the Memory Manager may empty a purgeable
    // handle at a later allocation.
    Pattern pattern = **resource;
    HPurge(Handle(resource));
    return pattern;
}

void CPaneBorder::SetPattern(const Pattern* pattern) {
    fPattern = *pattern;
}

void CPaneBorder::GetPattern(Pattern* pattern) const {
    *pattern = fPattern;
}

void CPaneBorder::SetBorderFlags(long flags) {
    fBorderFlags = flags;
    // Only exactly 15 keeps the shadow; a full frame with a further bit, such as kBorderOval,
    // loses it.
    if (flags != kBorderFrame) fHasShadow = false;
}

void CPaneBorder::SetPenSize(short h, short v) {
    fPenSize = Point{v, h};
}

void CPaneBorder::GetPenSize(short* h, short* v) const {
    *h = fPenSize.h;
    *v = fPenSize.v;
}

void CPaneBorder::SetShadow(short hOffset, short vOffset, short hSize, short vSize) {
    fBorderFlags = kBorderFrame;
    fHasShadow = true;
    fShadowOffset = Point{vOffset, hOffset};
    fShadowSize = Point{vSize, hSize};
}

void CPaneBorder::GetShadow(short* hOffset, short* vOffset, short* hSize, short* vSize) const {
    *hOffset = fShadowOffset.h;
    *vOffset = fShadowOffset.v;
    *hSize = fShadowSize.h;
    *vSize = fShadowSize.v;
}

void CPaneBorder::SetRounding(short width, short height) {
    fBorderFlags = kBorderRoundRect;
    fRounding = Point{height, width};
}

void CPaneBorder::GetRounding(short* width, short* height) const {
    *width = fRounding.h;
    *height = fRounding.v;
}

void CPaneBorder::SetMargin(const Rect* margin) {
    fMargin = *margin;
}

void CPaneBorder::GetMargin(Rect* margin) const {
    *margin = fMargin;
}

// For a pane with top 10, left 10, bottom 50, right 100, a margin of -2, -2, 2, 2 and a 1 by 1
// pen, a full frame covers 7, 7, 53, 103; a 2 by 2 shadow then moves the bottom to 55 and the
// right to 105.
void CPaneBorder::CalcBorderRect(Rect* r) const {
    r->top += fMargin.top;
    r->left += fMargin.left;
    r->bottom += fMargin.bottom;
    r->right += fMargin.right;
    // Ovals and rounded rectangles are drawn inside the rectangle like a full
    // frame, so they reach as far out.
    if (fBorderFlags == kBorderFrame || (fBorderFlags & (kBorderOval | kBorderRoundRect))) {
        r->top -= fPenSize.v;
        r->left -= fPenSize.h;
        r->bottom += fPenSize.v;
        r->right += fPenSize.h;
        if (fHasShadow) {
            r->bottom += fShadowSize.v;
            r->right += fShadowSize.h;
        }
        return;
    }
    if (fBorderFlags & kBorderLeft) r->left -= fPenSize.h;
    if (fBorderFlags & kBorderTop) r->top -= fPenSize.v;
    if (fBorderFlags & kBorderRight) r->right += fPenSize.h;
    if (fBorderFlags & kBorderBottom) r->bottom += fPenSize.v;
}

void CPaneBorder::DrawBorder(Rect* rect) {
    Rect b = *rect;
    CalcBorderRect(&b);
    PenPat(&fPattern);
    PenSize(fPenSize.h, fPenSize.v);
    PenMode(patCopy);
    DrawPlainBorder(b);
    PenNormal();
}

void CPaneBorder::DrawPlainBorder(Rect b) const {
    if (fBorderFlags == kBorderFrame && fHasShadow) {
        // The frame leaves room for the shadow, which the pen then paints
        // along the bottom and the right from the offsets on.
        b.right -= fShadowSize.h;
        b.bottom -= fShadowSize.v;
        FrameRect(&b);
        PenSize(fShadowSize.h, fShadowSize.v);
        // A rectangle's bottom and right edges lie just past its last pixels, so a pen at b.bottom
        // paints directly under the frame. With b.right at 40 and a shadow 2 wide, the line ends
        // on columns 40 and 41 and fills the corner.
        MoveTo(b.left + fShadowOffset.h, b.bottom);
        LineTo(b.right, b.bottom);
        MoveTo(b.right, b.top + fShadowOffset.v);
        LineTo(b.right, b.bottom);
    } else if (fBorderFlags == kBorderFrame) {
        FrameRect(&b);
    } else if (fBorderFlags & kBorderRoundRect) {
        FrameRoundRect(&b, fRounding.h, fRounding.v);
    } else if (fBorderFlags & kBorderOval) {
        FrameOval(&b);
    } else {
        // The pen hangs below and right of its position.
        b.right -= fPenSize.h;
        // With a right edge of 102 and a pen 2 wide, the right side is drawn at 100 and covers
        // columns 100 and 101.
        b.bottom -= fPenSize.v;
        if (fBorderFlags & kBorderTop) {
            MoveTo(b.left, b.top);
            LineTo(b.right, b.top);
        }
        if (fBorderFlags & kBorderLeft) {
            MoveTo(b.left, b.top);
            LineTo(b.left, b.bottom);
        }
        if (fBorderFlags & kBorderRight) {
            MoveTo(b.right, b.top);
            LineTo(b.right, b.bottom);
        }
        if (fBorderFlags & kBorderBottom) {
            MoveTo(b.left, b.bottom);
            LineTo(b.right, b.bottom);
        }
    }
}
