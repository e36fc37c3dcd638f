/*
 * Restore saves the port's drawing state and sets the background for the current kind, and PutBack
 * returns the saved state, so the two must be called in pairs. The state is kept in one of two
 * forms: pen and colours when there is no background, a theme drawing state otherwise. Both
 * methods choose the form by fKind, so the kind must not change between them.
 */
#include "src/foundation/graphics/CBackgroundEnvirons.h"

#include "src/framework/views/CView.h"
#include "src/framework/borders/UTCLAppearance.h"

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
// The smallest rectangle: the tab pane's brush does not depend on its size.
constexpr Rect kAnyRect = {-1, -1, 1, 1};

} // namespace

short GetCurrentPortDepth() {
    CGrafPtr port;
    GetPort(&port);
    return IsPortColor(port) ? GetPixDepth(GetPortPixMap(port)) : 1;
}

CBackgroundEnvirons::CBackgroundEnvirons(CView* pane, short kind)
    : fKind(kNoBackground), fPane(pane), fSavedPen(), fSavedFore(), fSavedBack() {
    SetAppearanceBackground(kind);
}

CBackgroundEnvirons::~CBackgroundEnvirons() {
    if (fSavedState) DisposeThemeDrawingState(fSavedState);
}

void CBackgroundEnvirons::SetAppearanceBackground(short kind) {
    fKind = UTCLAppearance::HasAppearance() ? kind : short(kNoBackground);
}

void CBackgroundEnvirons::Restore() {
    CEnvirons::Restore();
    if (fKind == kNoBackground) {
        GetPenState(&fSavedPen);
        GetForeColor(&fSavedFore);
        GetBackColor(&fSavedBack);
        return;
    }
    // A state left by an earlier Restore without its PutBack is freed before the pointer is
    // overwritten.
    if (fSavedState) DisposeThemeDrawingState(fSavedState);
    GetThemeDrawingState(&fSavedState);
    short depth = GetCurrentPortDepth();
    Boolean color = depth > 1;
    switch (fKind) {
    case kDialogBackground: {
        bool active = fPane && fPane->IsActive();
        SetThemeBackground(active ? kThemeBrushDialogBackgroundActive : kThemeBrushDialogBackgroundInactive, depth,
                           color);
        break;
    }
    case kWhiteBackground:
        RGBBackColor(&kWhite);
        break;
    case kTabPaneBackground:
        ApplyThemeBackground(kThemeBackgroundTabPane, &kAnyRect, kThemeStateActive, depth, color);
        break;
    default:
        break;
    }
}

void CBackgroundEnvirons::PutBack() {
    CEnvirons::PutBack();
    if (fKind == kNoBackground) {
        SetPenState(&fSavedPen);
        RGBForeColor(&fSavedFore);
        RGBBackColor(&fSavedBack);
        return;
    }
    // The true argument disposes of the state as it is set, so the pointer is cleared to keep
    // Restore and the destructor from freeing it again.
    if (fSavedState) SetThemeDrawingState(fSavedState, true);
    fSavedState = nullptr;
}
