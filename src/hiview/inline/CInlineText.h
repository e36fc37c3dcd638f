// Puts the in-place editing attachment on a static text (once: a view that
// has one keeps it and its parameters) and can start an edit at once. Made
// on the stack by owners.
#pragma once

#include "src/hiview/views/CHIView.h"
#include "src/hiview/inline/SInlineParams.h"

class CInlineTextAttachment;

class CInlineText {
public:
    CInlineText(const CHIView& view, const SInlineParams& params, bool start);

    CInlineTextAttachment* GetAttachment() const { return fAttachment; }

private:
    CHIView fView;
    CInlineTextAttachment* fAttachment;
};
