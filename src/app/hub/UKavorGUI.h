// Lets any part of the program have the main window show a setting it
// changed behind the window's back. Nothing happens before the document is
// made.
#pragma once

class UKavorGUI {
public:
    // What to bring up to date; any combination, handled in this order.
    static constexpr long kFormatsDrawer = 1;
    static constexpr long kContentsPane = 2;
    static constexpr long kFillIndicator = 4;
    static constexpr long kRecorderPane = 8;

    static void UpdateGUI(long flags);
};
