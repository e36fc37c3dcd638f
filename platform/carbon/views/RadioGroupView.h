// The radio group: the radio buttons among its subviews, numbered from 1 in
// the order they were added; its value is the number of the one that is on.
#pragma once

#include "carbon/views/StandardView.h"

#include <vector>

class RadioGroupView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view);
    // The group a radio button is in, else null.
    static RadioGroupView* OfButton(HIViewRef button);
    // The button's number in the group, 0 when it is not one of its buttons.
    SInt32 NumberOf(HIViewRef button) const;

protected:
    UInt32 Features() const override;
    void ValueChanged() override;
    void AddedSubview(HIViewRef subview) override;
    void RemovingSubview(HIViewRef subview) override;

private:
    std::vector<HIViewRef> fButtons;
};
