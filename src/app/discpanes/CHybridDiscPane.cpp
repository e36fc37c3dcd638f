/*
 * Draws the two halves of a hybrid disc as labelled rows and makes one choice button for each.
 * DrawDiscInfo measures both labels, places one value column after the wider, asks the disc for
 * both descriptions and hands each to DrawPart. The three strings passed in are ignored, and the
 * base CreateButtons is not called, so only these two buttons are made.
 */
#include "src/app/discpanes/CHybridDiscPane.h"

#include "src/disc/kinds/CHybridDisc.h"
#include "src/framework/views/CFDraw.h"

#include <algorithm>

namespace {

constexpr short kMacH = 23;
constexpr short kISOH = 138;
constexpr short kButtonsV = 113;
constexpr long kMacBaseline = 49;
constexpr long kISOBaseline = 85;
constexpr long kLineHeight = 14;
// The values start this far right of the wider label's width, and leave
// this much of the frame to their right.
constexpr long kValueIndent = 29;
constexpr long kValueWidthMargin = 33;

} // namespace

void CHybridDiscPane::CreateButtons() {
    fButton = MakeButton(kMacButtonID, kMacH, kButtonsV, kChooseMacPartCommand);
    fISOButton = MakeButton(kISOButtonID, kISOH, kButtonsV, kChooseISOPartCommand);
}

void CHybridDiscPane::DrawDiscInfo(TCFString&, TCFString&, TCFString&) {
    TCFString macLabel(kMessagesID, kMacLabelIndex);
    TCFString isoLabel(kMessagesID, kISOLabelIndex);
    DrawText(macLabel, kThemeSmallEmphasizedSystemFont, kTextLeft, kMacBaseline);
    DrawText(isoLabel, kThemeSmallEmphasizedSystemFont, kTextLeft, kISOBaseline);
    CFDrawContext labels(kThemeSmallEmphasizedSystemFont, GetCurrentThemeDrawState());
    long labelWidth = std::max(CFDraw::StringWidth(macLabel, labels), CFDraw::StringWidth(isoLabel, labels));
    // With a wider label of 60 and a frame edge at 400, the values start at 89 and may be 307
    // wide. They then end at 396, 4 short of the edge.
    long left = labelWidth + kValueIndent;
    long width = FrameRight() - labelWidth - kValueWidthMargin;

    TCFString macName, macText, isoName, isoText;
    // The cast gives null for a disc of another kind. The strings then stay empty, and DrawPart
    // shows the kNoPartIndex text for both halves.
    auto* disc = dynamic_cast<CHybridDisc*>(GetShownDisc());
    // A disc of audio tracks only has no data part to describe.
    if (disc && disc->GetNumTracks() > disc->GetNumAudioTracks()) {
        disc->GetMacDescription(macName, macText, nullptr);
        disc->GetISODescription(isoName, isoText, nullptr);
    }
    DrawPart(macName, macText, left, kMacBaseline, width);
    DrawPart(isoName, isoText, left, kISOBaseline, width);
}

void CHybridDiscPane::DrawPart(const TCFString& name, const TCFString& text, long left, long firstBaseline,
                               long width) {
    if (name.IsEmpty()) {
        DrawText(TCFString(kMessagesID, kNoPartIndex), kThemeSmallSystemFont, left, firstBaseline, width);
        return;
    }
    DrawText(name, kThemeSmallSystemFont, left, firstBaseline, width);
    DrawText(text, kThemeSmallSystemFont, left, firstBaseline + kLineHeight, width);
}
