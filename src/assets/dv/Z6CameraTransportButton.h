// A transport button of the camcorder cell: the console's button over one
// Z6Button of the cell, whose icon code chooses the images it shows, whether
// it is enabled and whether it is lit.
#pragma once

#include "carbon/hiview/HIView.h"
#include "src/assets/dv/FWDV_TransportConsole.h"

class Z6CameraTransportButton : public FWDV_TransportConsole::Button {
public:
    explicit Z6CameraTransportButton(int icon) : fIcon(icon) {}
    int GetIcon() override { return fIcon; }
    void SetIcon(const int& icon) override;
    void SetActiveState(bool active) override;
    // Attaches the cell's control (none: the button has no effect) and redraws.
    void SetButton(ControlRef control);
    ControlRef GetButton() const { return fControl; }

    // The image base name, enabled state and hilite of an icon code.
    struct Look {
        const char* image;
        bool enabled;
        bool lit;
    };
    static Look LookOf(int icon);

private:
    void IconCodeChanged();

    ControlRef fControl = nullptr;
    int fIcon;
};
