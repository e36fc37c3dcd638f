// The handle through which a dialog reaches the file well behind one of its
// views.
#pragma once

#include "src/hiview/views/CHIView.h"

class HIViewFSDropTarget;
class TFSSpec;

class CHIViewFSDropTarget : public CHIView {
public:
    // Retains the view; a view that is not a file well throws 'nilP'.
    explicit CHIViewFSDropTarget(HIViewRef view);

    void SetFSSpec(const TFSSpec& file);
    const TFSSpec& GetFSSpec() const;
    HIViewFSDropTarget* GetDropTarget() const { return fDropTarget; }

private:
    HIViewFSDropTarget* fDropTarget = nullptr;
};
