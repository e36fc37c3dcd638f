// The base of the framework's views: whether a view is active, and which view
// last set the current port up for its drawing. The window and pane classes
// build on it.
#pragma once

#include "src/foundation/collections/CCollaborator.h"

class CView : public CCollaborator {
public:
    CView() = default;
    ~CView() override;

    virtual void Activate() { fActive = true; }
    virtual void Deactivate() { fActive = false; }
    // Whether the view (for a pane: its window) is active.
    virtual bool IsActive() const { return fActive; }
    // Remembers this view as the one the current port is set up for.
    virtual void Prepare() { sPreparedView = this; }

    // After code that changed the current port or graphics world: the next
    // drawing of any view sets the port up again.
    static void ForceNextPrepare() { sPreparedView = nullptr; }
    static CView* PreparedView() { return sPreparedView; }

protected:
    bool fActive = false;

private:
    static CView* sPreparedView;
};
