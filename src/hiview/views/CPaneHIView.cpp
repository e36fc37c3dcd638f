/*
 * Looks the TPaneView up once, at construction, and reaches the pane root through that kept
 * pointer.
 */
#include "src/hiview/views/CPaneHIView.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TPaneView.h"

CPaneHIView::CPaneHIView(const CHIView& view)
    : CHIView(view), fTPaneView(GetTViewFromControl<TPaneView>(view, true)) {}

CHIViewPane* CPaneHIView::GetHIViewPane() const { return fTPaneView->GetHIViewPane(); }
