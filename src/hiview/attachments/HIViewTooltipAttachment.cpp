/*
 * Supplies Help Manager tags for a view from two stored strings, which an optional provider can
 * change for each request. The constructor installs one callback shared by the process; as that
 * receives just a control, HelpContentCallback finds the attachment by its signature.
 * SupplyContent then fills the record with retained strings, and the later dispose request
 * releases them.
 */
#include "src/hiview/attachments/HIViewTooltipAttachment.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/Fail.h"

namespace {

// The static is set by the first call, so a different proc passed later would be ignored.
HMControlContentUPP HelpCallback(HMControlContentProcPtr proc) {
    // One callback serves every view of the process.
    static HMControlContentUPP upp = NewHMControlContentUPP(proc);
    return upp;
}

void LocalToGlobalRect(Rect& r) {
    Point topLeft{r.top, r.left}, bottomRight{r.bottom, r.right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    r = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

} // namespace

HIViewTooltipAttachment::HIViewTooltipAttachment(const CHIView& view, CTooltipProvider* provider,
                                                 void* providerData, const TCFString& shortText,
                                                 const TCFString& longText)
    : HIViewAttachment(view, kSignature), fProvider(provider), fProviderData(providerData), fShortText(shortText),
      fLongText(longText) {
    FailOSErr(HMInstallControlContentCallback(view, HelpCallback(HelpContentCallback)));
}

void HIViewTooltipAttachment::SetTooltips(const TCFString& shortText, const TCFString& longText) {
    if (!(shortText == fShortText)) fShortText = shortText;
    if (!(longText == fLongText)) fLongText = longText;
}

OSStatus HIViewTooltipAttachment::HelpContentCallback(ControlRef control, Point globalMouse,
                                                      HMContentRequest request, HMContentProvidedType* provided,
                                                      HMHelpContentRec* content) {
    auto* self = dynamic_cast<HIViewTooltipAttachment*>(
        GetHIViewAttachmentFromControlBySignature(CHIView(control), kSignature));
    if (!self) return paramErr;
    if (request == kHMSupplyContent) {
        *provided = self->SupplyContent(globalMouse, content);
    } else if (request == kHMDisposeContent) {
        // These releases balance the Retain calls in SupplyContent; slots without a string are
        // skipped.
        for (HMHelpContent& slot : content->content)
            if (slot.contentType == kHMCFStringContent && slot.tagCFString) CFRelease(slot.tagCFString);
    }
    return noErr;
}

HMContentProvidedType HIViewTooltipAttachment::SupplyContent(Point globalMouse, HMHelpContentRec* content) {
    CHIView view = GetView();
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // GlobalToLocal and LocalToGlobal work in the current port, so the view's window must stay
    // current until the hot rectangle is converted; the caller's port is restored at the end.
    SetPortWindowPort(view.GetOwner());
    Point mouse = globalMouse;
    GlobalToLocal(&mouse);
    // The provider works on these locals, so the stored texts remain the defaults for the next
    // request.
    TCFString shortText = fShortText, longText = fLongText;
    Rect hot{};
    GetControlBounds(view, &hot);
    if (fProvider) {
        // A provider that throws does not stop the tag: whatever texts and rectangle it left are
        // used.
        try {
            fProvider->ProvideTooltips(fProviderData, shortText, longText, mouse, hot);
        } catch (...) {
        }
    }
    HMContentProvidedType result = kHMContentNotProvided;
    // An empty short text means no tag at all, even when a long text is set.
    if (!shortText.IsEmpty()) {
        LocalToGlobalRect(hot);
        content->version = kMacHelpVersion;
        content->absHotRect = hot;
        content->tagSide = kHMDefaultSide;
        content->content[0] = HMHelpContent{kHMCFStringContent, shortText.Retain()};
        content->content[1] = longText.IsEmpty()
                                  ? HMHelpContent{kHMNoContent, nullptr}
                                  : HMHelpContent{kHMCFStringContent, longText.Retain()};
        result = kHMContentProvided;
    }
    SetPort(savedPort);
    return result;
}
