// The movie editor's handle on its timeline view: the display object behind
// the view, reached through the view's 'This' data.
#pragma once

#include "src/assets/editors/ViwexEditorTimeLineDisplay.h"
#include "src/hiview/views/CHIView.h"

class CViwexEditorTimeLine : public CHIView {
public:
    CViwexEditorTimeLine() = default;
    // Throws the status of the data's read, or 'nilP' without a display.
    explicit CViwexEditorTimeLine(const CHIView& view);
    virtual ~CViwexEditorTimeLine();

    ViwexEditorTimeLineDisplay* GetDisplay() const { return fDisplay; }
    void SetMovieView(TMovieView* view) { fDisplay->SetMovieView(view); }
    void SetDialog(CMovieAssetDialog* dialog) { fDisplay->SetDialog(dialog); }
    void SetMarkers(const ViwexMarkers& markers) { fDisplay->SetMarkers(markers); }
    const ViwexMarkers& GetMarkers() const { return fDisplay->GetMarkers(); }
    void SetTimeInfo(const MovieTimeInfo& info) { fDisplay->SetTimeInfo(info); }
    void SetPlayheadAndMarkerTime(SInt64 time) { fDisplay->SetPlayheadAndMarkerTime(time); }

private:
    ViwexEditorTimeLineDisplay* fDisplay = nullptr;
};
