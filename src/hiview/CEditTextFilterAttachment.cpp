/*
 * Ties a filter, which must not be null, to its view and reads the text afresh for each check.
 */
#include "src/hiview/CEditTextFilterAttachment.h"

CEditTextFilterAttachment::CEditTextFilterAttachment(const CHIView& view, CEditTextFilter* filter)
    : HIViewAttachment(view, kSignature), fFilter(filter) {
    fFilter->SetView(view);
}

bool CEditTextFilterAttachment::Validate() { return fFilter->Validate(GetView().GetEditText()); }
