// The drawing environment that gives a pane the background of its kind: the
// dialog background (active or inactive with the pane's window), white, or
// the background of a tab pane.
#pragma once

#include "carbon/drawing/Appearance.h"
#include "src/framework/views/CEnvirons.h"

class CView;

class CBackgroundEnvirons : public CEnvirons {
public:
    enum : short {
        kNoBackground = 0,
        kDialogBackground = 1,
        kWhiteBackground = 2,
        kTabPaneBackground = 3,
    };

    explicit CBackgroundEnvirons(CView* pane, short kind = kNoBackground);
    ~CBackgroundEnvirons() override;

    void Restore() override;
    void PutBack() override;
    // Without the Appearance Manager every kind is none.
    void SetAppearanceBackground(short kind);
    short GetAppearanceBackground() const { return fKind; }

private:
    short fKind;
    CView* fPane;
    PenState fSavedPen;
    RGBColor fSavedFore;
    RGBColor fSavedBack;
    ThemeDrawingState fSavedState = nullptr;
};

// The pixel depth of the current port when it is a colour port, else 1.
short GetCurrentPortDepth();
