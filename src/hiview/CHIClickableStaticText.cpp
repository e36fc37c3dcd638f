/*
 * Attaches a clicker to the view unless it already has one, so wrapping it again adds no second.
 */
#include "src/hiview/CHIClickableStaticText.h"

#include "src/hiview/CHIStaticTextClickerAttachment.h"

CHIClickableStaticText::CHIClickableStaticText(const CHIView& view) : CHIView(view) {
    if (!HIViewAttachment::GetHIViewAttachmentFromControlBySignature(view, CHIStaticTextClickerAttachment::kSignature))
        new CHIStaticTextClickerAttachment(view);
}
