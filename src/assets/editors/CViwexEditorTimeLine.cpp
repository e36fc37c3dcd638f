/*
 * Looks up the display object behind a timeline view once, at construction, and keeps it unowned.
 */
#include "src/assets/editors/CViwexEditorTimeLine.h"

#include "src/hiview/views/GetTViewFromControl.h"

CViwexEditorTimeLine::CViwexEditorTimeLine(const CHIView& view)
    : CHIView(view), fDisplay(GetTViewFromControl<ViwexEditorTimeLineDisplay>(view, true)) {}

CViwexEditorTimeLine::~CViwexEditorTimeLine() = default;
