/*
 * Looks up the pane view once, at construction, and asks it for the pane at each call.
 */
#include "src/hiview/CPaneHIView.h"

#include "src/hiview/GetTViewFromControl.h"
#include "src/hiview/TPaneView.h"

CPaneHIView::CPaneHIView(const CHIView& view)
    : CHIView(view), fTPaneView(GetTViewFromControl<TPaneView>(view, true)) {}

CHIViewPane* CPaneHIView::GetHIViewPane() const { return fTPaneView->GetHIViewPane(); }
