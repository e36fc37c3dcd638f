// A framework window whose panes are dialog items. The items live in one
// panorama, inside a scroll pane when the dialog scrolls. Before the dialog
// may end or close, the field that has the focus gives it up, so that it can
// check what was typed into it.
#pragma once

#include "src/framework/windows/CWindow.h"

class CPanorama;

class CDialog : public CWindow {
public:
    // The window's background is the theme's dialog background.
    CDialog();

    // CWindow::INewWindow, never floating.
    virtual void INewDialog(Rect* bounds, bool selectNow, short windowDefinition, bool closeBox, CDesktop* desktop,
                            CDirector* director);

    // The panorama that holds the items: in a scroll pane when any flag is
    // set, otherwise straight in the window. Only with both scroll bars does
    // the dialog scroll to the field with the focus.
    virtual void MakePanorama(bool horizontal, bool vertical, bool sizeBox);
    CPanorama* GetItemPanorama() const { return fItemPanorama; }
    bool ScrollsToFocus() const { return fScrollsToFocus; }

    // Whether the dialog may end: the gopher gives up the focus.
    virtual bool Validate();
    // Closes only a valid dialog.
    void Close() override;

protected:
    CPanorama* fItemPanorama = nullptr;
    bool fScrollsToFocus = false;
};
