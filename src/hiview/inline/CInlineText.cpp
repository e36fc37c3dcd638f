#include "src/hiview/inline/CInlineText.h"

#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/inline/CInlineTextAttachment.h"
#include "src/hiview/inline/CInlineTextFilter.h"

CInlineText::CInlineText(const CHIView& view, const SInlineParams& params, bool start)
    : fView(view), fAttachment(CInlineTextAttachment::FindOn(view)) {
    // The view keeps its first parameters; a filter given again would
    // belong to nobody.
    if (fAttachment) delete params.filter;
    else fAttachment = new CInlineTextAttachment(view, params);
    if (start && params.client) params.client->StartInlineEdit(view, fAttachment);
}
