// Makes a system tab view a working tabbed pane: of the panes with control id
// ('tabs', n) anywhere below it, only the selected tab's is shown and enabled,
// and it takes the keyboard focus. The tab row's strip counts as part of the
// view's structure, so clicks on the row between tabs stay with the view.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"

class CHITabsViewAttachment : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'tabV';
    static constexpr OSType kPaneSignature = 'tabs';

    // Platform failures are thrown as LException.
    explicit CHITabsViewAttachment(const CHIView& view);

    void ShowSelectedTabOnly();

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    static constexpr short kTabRowHeight = 40;

    OSStatus AddTabRowToStructure(EventHandlerCallRef callRef, TCarbonEvent& event);
};
