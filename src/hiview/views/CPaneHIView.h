// A view handle that must lead to a TPaneView, and through it to the root of
// the classic panes inside.
#pragma once

#include "src/hiview/views/CHIView.h"

class CHIViewPane;
class TPaneView;

class CPaneHIView : public CHIView {
public:
    // A view of another class throws ('nilP' or the control data's error).
    explicit CPaneHIView(const CHIView& view);

    TPaneView* GetTPaneView() const { return fTPaneView; }
    CHIViewPane* GetHIViewPane() const;

private:
    TPaneView* fTPaneView;
};
