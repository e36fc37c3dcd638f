// How the controls of the volume dialogs' cards look: buttons in the
// application font at 10 points, smaller than the system font that controls
// take by themselves, so that a card's row of buttons fits under its list;
// and, on a card shown by a tab, the tab pane's background behind them.
#pragma once

class CControl;
class CView;

void UseSmallSystemFont(CControl* control);
// Only where the card's panel belongs to a tabs control; elsewhere the
// control keeps the window's background.
void UseCardBackground(CControl* control, CView* panel);
