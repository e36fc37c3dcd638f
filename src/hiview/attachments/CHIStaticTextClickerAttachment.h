// Makes a static text answer hit tests, so that clicks on it count.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"

class CHIStaticTextClickerAttachment : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'stCl';

    explicit CHIStaticTextClickerAttachment(const CHIView& view);

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;
};
