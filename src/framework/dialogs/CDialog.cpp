#include "src/framework/dialogs/CDialog.h"

#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"

namespace {

constexpr short kItemScrollStep = 10;
constexpr long kScrollPaneID = 'scpn';
constexpr long kPanoramaID = 'pano';

} // namespace

CDialog::CDialog() {
    SetDialogBackground(true);
}

void CDialog::INewDialog(Rect* bounds, bool selectNow, short windowDefinition, bool closeBox, CDesktop* desktop,
                         CDirector* director) {
    INewWindow(bounds, selectNow, windowDefinition, false, closeBox, desktop, director);
}

void CDialog::MakePanorama(bool horizontal, bool vertical, bool sizeBox) {
    fScrollsToFocus = horizontal && vertical;
    CScrollPane* scrollPane = nullptr;
    if (horizontal || vertical || sizeBox) {
        scrollPane = new CScrollPane;
        scrollPane->IScrollPane(this, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, horizontal, vertical, sizeBox);
        scrollPane->FitToEnclFrame(true, true);
        scrollPane->SetSteps(kItemScrollStep, kItemScrollStep);
        scrollPane->SetID(kScrollPaneID);
    }
    CView* enclosure = scrollPane ? static_cast<CView*>(scrollPane) : static_cast<CView*>(this);
    auto* panorama = new CPanorama;
    panorama->IPanorama(enclosure, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    panorama->FitToEnclosure(true, true);
    panorama->SetWantsClicks(true);
    fItemPanorama = panorama;
    if (scrollPane) scrollPane->InstallPanorama(panorama);
    LongRect interior;
    enclosure->GetInterior(&interior);
    LongRect bounds{0, 0, interior.bottom - interior.top, interior.right - interior.left};
    panorama->SetBounds(&bounds);
    panorama->SetID(kPanoramaID);
}

bool CDialog::Validate() {
    return BecomeGopher(true);
}

void CDialog::Close() {
    if (Validate()) CWindow::Close();
}
