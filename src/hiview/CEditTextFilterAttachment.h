// Applies an input filter to an edit view; the dialog asks it whether the
// view's text may end the dialog. The attachment owns the filter.
#pragma once

#include "src/hiview/CEditTextFilter.h"
#include "src/hiview/HIViewAttachment.h"

#include <memory>

class CEditTextFilterAttachment : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'etFV';

    CEditTextFilterAttachment(const CHIView& view, CEditTextFilter* filter);

    // The filter's judgement of the view's text as it is now.
    bool Validate();
    CEditTextFilter* GetFilter() const { return fFilter.get(); }

private:
    std::unique_ptr<CEditTextFilter> fFilter;
};
