// A tab view the program works with: its panes follow the selected tab (the
// view carries one CHITabsViewAttachment) and its tab names can change.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/hiview/views/CHIView.h"

class CHITabsView : public CHIView {
public:
    CHITabsView() = default;
    // Attaches the tabs behaviour unless the view has it already.
    explicit CHITabsView(const CHIView& view);

    // Tab numbers start at 1. Platform failures are thrown as LException.
    void SetTabName(SInt32 tab, const TCFString& name);
    // A tab pane from a nib covers the whole tab view, the row of tabs too,
    // and would take the clicks meant for the tabs: each pane's frame starts
    // below the row, and what it holds stays where the nib put it.
    void UncoverTabRow();
    // The same for one tab pane.
    static void UncoverTabRow(CHIView pane);
};
