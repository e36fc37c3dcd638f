// Applies an input filter to an edit view: refused keys beep and are not
// typed, a paste from the Edit menu whose clipboard text the filter would
// refuse beeps and pastes nothing, and the filter sees the text after every
// change. The dialog asks it whether the view's text may end the dialog.
// The attachment owns the filter.
#pragma once

#include "src/hiview/inline/CEditTextFilter.h"
#include "src/hiview/attachments/HIViewAttachment.h"

#include <memory>

class CEditTextFilterAttachment : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'etFV';

    CEditTextFilterAttachment(const CHIView& view, CEditTextFilter* filter);

    // The filter's judgement of the view's text as it is now.
    bool Validate();
    CEditTextFilter* GetFilter() const { return fFilter.get(); }

    OSStatus ProcessRawKeyDown(EventHandlerCallRef callRef, TCarbonEvent& event);
    OSStatus ProcessHICommand(EventHandlerCallRef callRef, TCarbonEvent& event);

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    // The field does what it would without a filter, then the filter sees
    // the text as it became.
    OSStatus PassToField(EventHandlerCallRef callRef, TCarbonEvent& event);

    std::unique_ptr<CEditTextFilter> fFilter;
};
