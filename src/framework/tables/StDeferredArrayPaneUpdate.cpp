/*
 * Stops the pane's listening when constructed and resumes it from firstRow when destroyed, so the
 * pane must outlive this object.
 */
#include "src/framework/tables/StDeferredArrayPaneUpdate.h"

#include "src/framework/tables/CDraggableArrayPane.h"

StDeferredArrayPaneUpdate::StDeferredArrayPaneUpdate(CDraggableArrayPane* pane, short firstRow)
    : fPane(pane), fFirstRow(firstRow) {
    fPane->StopListeningToArray();
}

StDeferredArrayPaneUpdate::~StDeferredArrayPaneUpdate() { fPane->ResumeListeningToArray(fFirstRow); }
