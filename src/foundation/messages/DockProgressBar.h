// The progress of the main window's thermometer, mirrored in the lowest 24
// pixels of the application's Dock tile, and its text in the tile's menu.
#pragma once

#include "carbon/drawing/Appearance.h"
#include "src/foundation/text/TCFString.h"

class CThermometer;

class DockProgressBar {
public:
    DockProgressBar();
    virtual ~DockProgressBar() = default;

    // Draws the bar at the thermometer's total and amount done.
    virtual void Create(CThermometer* thermometer);
    // Without a thermometer: the tile gets its own image and menu back.
    virtual void Destroy(CThermometer* thermometer);
    // Draws again; without a thermometer as Destroy.
    virtual void Update(CThermometer* thermometer);
    virtual void SetDockMenuString(CThermometer* thermometer, const TCFString& text);

    const ThemeTrackDrawInfo& GetTrack() const { return fTrack; }

private:
    void Draw(CThermometer* thermometer);

    ThemeTrackDrawInfo fTrack;
};
