// A plain pane that is its own drop area; a click on it may send a command.
#pragma once

#include "src/framework/drag/CPaneCatcher.h"
#include "src/framework/views/CPane.h"

class CDropPane : public CPane, public CPaneCatcher {
public:
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // The pane wants clicks only with a command other than 0.
    virtual void SetClickCmd(long command);
    long GetClickCmd() const { return fClickCmd; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Activate() override;
    void Deactivate() override;

private:
    long fClickCmd = 0;
};
