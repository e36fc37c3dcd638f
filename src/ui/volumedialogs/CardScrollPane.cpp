/*
 * Prepares a card's list in two steps: the scroll pane is made first, then the caller's panorama
 * is fitted, installed and framed.
 */
#include "src/ui/volumedialogs/CardScrollPane.h"

#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"

namespace {

constexpr short kWidth = 505, kHeight = 229, kLeft = 10, kTop = 15;

} // namespace

CScrollPane* MakeCardScrollPane(CView* panel, CBureaucrat* supervisor) {
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(panel, supervisor, kWidth, kHeight, kLeft, kTop, sizELASTIC, sizELASTIC, false,
                          true, false);
    return scroller;
}

void InstallCardList(CScrollPane* scroller, CPanorama* list) {
    // Fitting works on the list's own enclosure, so the list must already sit inside this
    // scroller.
    list->FitToEnclosure(true, true);
    scroller->InstallPanorama(list);
    CPaneBorderAppearance::SetAppearanceBorder(scroller, CPaneBorderAppearance::kListBoxBorder);
}
