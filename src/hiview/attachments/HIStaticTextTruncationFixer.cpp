/*
 * Shortens a static text to its view's width while fFullText keeps the complete string.
 * InstallFixerIfNecessary returns the attachment already on the view or makes one if the control
 * qualifies. Construction, SetDescriptor and bounds changes all lead to SetTruncatedText, which
 * cuts a fresh copy and writes it back into the control.
 */
#include "src/hiview/attachments/HIStaticTextTruncationFixer.h"

#include "carbon/drawing/Appearance.h"
#include "src/foundation/core/Fail.h"

namespace {

bool NeedsFixer(const CHIView& view) {
    ControlKind kind{};
    if (GetControlKind(view, &kind) != noErr) return false;
    if (kind.signature != kControlKindSignatureApple || kind.kind != kControlKindStaticText) return false;
    ControlFontStyleRec style{};
    Size actual = 0;
    OSStatus status = noErr;
    view.GetData(kControlFontStyleTag, kControlNoPart, sizeof style, &actual, &style, &status);
    // The font field means something only when its flag is set, so both are tested.
    return status == noErr && (style.flags & kControlUseFontMask) && style.font == kControlFontSmallSystemFont;
}

} // namespace

HIStaticTextTruncationFixer* HIStaticTextTruncationFixer::InstallFixerIfNecessary(const CHIView& view) {
    auto* existing =
        dynamic_cast<HIStaticTextTruncationFixer*>(GetHIViewAttachmentFromControlBySignature(view, kSignature));
    if (existing) return existing;
    return NeedsFixer(view) ? new HIStaticTextTruncationFixer(view) : nullptr;
}

// The full text must be read before SetTruncatedText replaces the control's text with the
// shortened one.
HIStaticTextTruncationFixer::HIStaticTextTruncationFixer(const CHIView& view)
    : HIViewAttachment(view, kSignature), fFullText(view.GetDataAsCFString(kControlStaticTextCFStringTag)) {
    SetTruncatedText();
    AddOneType(kEventClassControl, kEventControlBoundsChanged);
}

void HIStaticTextTruncationFixer::SetDescriptor(const TCFString& text) {
    if (!(text == fFullText)) fFullText = text;
    SetTruncatedText();
}

OSStatus HIStaticTextTruncationFixer::ProcessOtherEvent(EventHandlerCallRef, TCarbonEvent& event) {
    if (event.GetClass() == kEventClassControl && event.GetKind() == kEventControlBoundsChanged) SetTruncatedText();
    return eventNotHandledErr;
}

void HIStaticTextTruncationFixer::SetTruncatedText() {
    if (fBusy) return;
    CHIView view = GetView();
    // Starting from the full text each time lets cut characters return when the view widens.
    CFMutableStringRef shown = CFStringCreateMutableCopy(nullptr, 0, fFullText.StringRef());
    TCFString holder = TCFString::Adopt(shown);
    TruncCode mode = truncEnd;
    Size actual = 0;
    view.GetData(kControlStaticTextTruncTag, kControlNoPart, sizeof mode, &actual, &mode);
    // A view 120 wide leaves 118 for the text.
    SInt16 width = SInt16(CGRectGetWidth(view.Bounds()) - 2);
    if (TruncateThemeText(shown, kThemeSmallSystemFont, kThemeStateActive, width, mode, nullptr) != noErr) return;
    // Writing the text may raise events that lead back here; the flag stops that recursion and is
    // cleared on both ways out, or later size changes would be ignored.
    fBusy = true;
    try {
        view.SetDataAsCFString(kControlStaticTextCFStringTag, holder, true);
    } catch (...) {
        fBusy = false;
        throw;
    }
    fBusy = false;
}
