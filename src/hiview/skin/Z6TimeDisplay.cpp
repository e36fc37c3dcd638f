/*
 * Formats a track number and a signed sector position and draws them at fixed places.
 * UpdateDisplay stores the time's text and sign apart and asks for a redraw; Draw reads them back,
 * adding the minus and the two track digits.
 */
#include "src/hiview/skin/Z6TimeDisplay.h"

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/views/CFDraw.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr long kTrackLeft = 30;
constexpr long kTimeLeft = 78;
constexpr long kBaseline = 14;

// The length byte is compared along with the characters, so strings of different length never
// match.
bool SamePascal(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, a[0] + 1) == 0; }

} // namespace

Z6TimeDisplay::~Z6TimeDisplay() = default;

void Z6TimeDisplay::UpdateDisplay(SInt16 trackNumber, SInt32 sectors) {
    bool negative = sectors < 0;
    Str255 text;
    // The magnitude is taken in a wider type, so the most negative position
    // has one too.
    SectorsToTime(std::labs(long(sectors)), text, false);
    // The text holds only the magnitude, so the sign is compared separately: -150 and 150 sectors
    // give the same digits.
    if (trackNumber == fTrackNumber && negative == fNegative && SamePascal(text, fTimeText)) return;
    fTrackNumber = trackNumber;
    fNegative = negative;
    // One byte more than the length, to take the length byte along.
    std::memcpy(fTimeText, text, text[0] + 1);
    Invalidate();
}

void Z6TimeDisplay::Draw(RgnHandle, CGContextRef context) {
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 0.225, 0.300, 0.450, 1);
    CFDrawContext drawContext(kThemeSmallSystemFont, GetCurrentThemeDrawState(), context);

    Str255 track = {0};
    AddTwoDigits(fTrackNumber, track);
    CFDraw::DrawString(TCFString(track), drawContext, kTrackLeft, kBaseline, 0, truncEnd);

    // The sign stands in front of the digits, which keep their place.
    TCFString time(fTimeText);
    long left = kTimeLeft;
    if (fNegative) {
        TCFString minus("-");
        left -= CFDraw::StringWidth(minus, drawContext);
        time = minus + time;
    }
    CFDraw::DrawString(time, drawContext, left, kBaseline, 0, truncEnd);

    RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    CGContextRestoreGState(context);
}
