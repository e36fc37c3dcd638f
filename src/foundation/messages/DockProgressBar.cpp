/*
 * Draws a progress track into the Dock tile from a thermometer's figures. Create and Update both
 * end in Draw, which copies total and amount done into fTrack and paints it inside a
 * StDockIconQDContext. A null thermometer passed to Update or Destroy gives the tile back.
 */
#include "src/foundation/messages/DockProgressBar.h"

#include "src/foundation/messages/StDockIconQDContext.h"
#include "src/foundation/system/UCarbon.h"
#include "src/foundation/messages/UDockIcon.h"
#include "src/ui/CThermometer.h"

DockProgressBar::DockProgressBar() : fTrack() {
    fTrack.kind = kThemeLargeProgressBar;
    // 128 - 104 = 24 pixels high, across the tile's full width of 128.
    fTrack.bounds = Rect{104, 0, 128, 128};
    fTrack.min = 0;
    fTrack.max = 100;
    fTrack.value = 0;
    fTrack.attributes = kThemeTrackHorizontal;
    fTrack.enableState = kThemeTrackActive;
    fTrack.trackInfo.progress.phase = 0;
}

void DockProgressBar::Draw(CThermometer* thermometer) {
    fTrack.max = thermometer->GetTotal();
    fTrack.value = thermometer->GetDone();
    StDockIconQDContext context;
    CGrafPtr tile = context.GetCGrafPtr();
    // fTrack already holds the new figures here, so GetTrack reports them even when there is no
    // tile to draw on.
    if (!tile) return;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(tile, nullptr);
    DrawThemeTrack(&fTrack, nullptr, nullptr, 0);
    // The caller's port and device come back before the flush, and the flush comes before the
    // context's destructor ends the tile's port.
    SetGWorld(savedPort, savedDevice);
    context.Flush();
}

void DockProgressBar::Create(CThermometer* thermometer) {
    if (!UCarbon::RunningOnX() || !thermometer) return;
    Draw(thermometer);
}

void DockProgressBar::Destroy(CThermometer* thermometer) {
    if (!UCarbon::RunningOnX()) return;
    if (thermometer) {
        Create(thermometer);
        return;
    }
    UDockIcon::RestoreApplicationImage();
    UDockIcon::RemoveDockMenuText();
}

void DockProgressBar::Update(CThermometer* thermometer) {
    if (!UCarbon::RunningOnX()) return;
    if (thermometer) Draw(thermometer);
    else Destroy(nullptr);
}

void DockProgressBar::SetDockMenuString(CThermometer* thermometer, const TCFString& text) {
    if (!UCarbon::RunningOnX() || !thermometer) return;
    // The thermometer only decides whether the text is set; its own text is not read, and the
    // status answered is dropped.
    UDockIcon::SetContextualMenuText(text.StringRef());
}
