// For the length of a scope a draggable list stops following its array, so
// a batch of array changes reaches the list once, at the end: rows are then
// added or removed from firstRow on, or refreshed from there.
#pragma once

class CDraggableArrayPane;

class StDeferredArrayPaneUpdate {
public:
    StDeferredArrayPaneUpdate(CDraggableArrayPane* pane, short firstRow);
    ~StDeferredArrayPaneUpdate();
    StDeferredArrayPaneUpdate(const StDeferredArrayPaneUpdate&) = delete;
    StDeferredArrayPaneUpdate& operator=(const StDeferredArrayPaneUpdate&) = delete;

private:
    CDraggableArrayPane* fPane;
    short fFirstRow;
};
