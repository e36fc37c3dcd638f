/*
 * Looks for the clicker attachment by signature before creating one, so wrapping a view that has
 * it adds no second.
 */
#include "src/hiview/views/CHIClickableStaticText.h"

#include "src/hiview/attachments/CHIStaticTextClickerAttachment.h"

CHIClickableStaticText::CHIClickableStaticText(const CHIView& view) : CHIView(view) {
    if (!HIViewAttachment::GetHIViewAttachmentFromControlBySignature(view, CHIStaticTextClickerAttachment::kSignature))
        new CHIStaticTextClickerAttachment(view);
}
