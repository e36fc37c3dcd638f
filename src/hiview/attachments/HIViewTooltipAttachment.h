// Gives a view a help tag: a short text, and a longer one shown with the
// Command key, fixed or asked of a provider each time.
#pragma once

#include "carbon/windows/HelpTags.h"
#include "src/hiview/attachments/CTooltipProvider.h"
#include "src/hiview/attachments/HIViewAttachment.h"

class HIViewTooltipAttachment : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'toTp';

    // Throws when the help callback cannot be installed.
    HIViewTooltipAttachment(const CHIView& view, CTooltipProvider* provider, void* providerData,
                            const TCFString& shortText, const TCFString& longText);

    void SetTooltips(const TCFString& shortText, const TCFString& longText);
    const TCFString& GetShortText() const { return fShortText; }
    const TCFString& GetLongText() const { return fLongText; }

private:
    static OSStatus HelpContentCallback(ControlRef control, Point globalMouse, HMContentRequest request,
                                        HMContentProvidedType* provided, HMHelpContentRec* content);
    HMContentProvidedType SupplyContent(Point globalMouse, HMHelpContentRec* content);

    CTooltipProvider* fProvider;
    void* fProviderData;
    TCFString fShortText;
    TCFString fLongText;
};
