// Truncates a small-font static text itself, keeping the whole text aside
// and showing the part that fits the view's width, again after every size
// change.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"

class HIStaticTextTruncationFixer : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'STFx';

    // The view's fixer; a new one only for a static text in the small
    // system font, otherwise null.
    static HIStaticTextTruncationFixer* InstallFixerIfNecessary(const CHIView& view);

    explicit HIStaticTextTruncationFixer(const CHIView& view);

    void SetDescriptor(const TCFString& text);
    // The whole text, not the part shown.
    const TCFString& GetDescriptor() const { return fFullText; }

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    void SetTruncatedText();

    TCFString fFullText;
    bool fBusy = false;
};
