// A framework window whose panes are dialog items. The items live in one
// panorama, inside a scroll pane when the dialog scrolls. Before the dialog
// may end or close, the field that has the focus gives it up, so that it can
// check what was typed into it.
//
// Return and Enter press the default button, Escape and Command-period the
// button of Cancel (101); Tab and Shift-Tab move the focus among the panes
// that can take it, in the order of the view tree, wrapping at either end.
#pragma once

#include "src/framework/windows/CWindow.h"

class CButton;
class CPane;
class CPanorama;
class CStream;

// The neighbours of one view among the panes that can take the focus, in the
// order of the view tree; next and previous wrap around.
struct tGopherInfo {
    CView* current = nullptr;
    bool passedCurrent = false;
    CView* first = nullptr;
    CView* last = nullptr;
    CView* next = nullptr;
    CView* previous = nullptr;
};

class CDialog : public CWindow {
public:
    // The window's background is the theme's dialog background.
    CDialog();

    // CWindow::INewWindow, never floating.
    virtual void INewDialog(Rect* bounds, bool selectNow, short windowDefinition, bool closeBox, CDesktop* desktop,
                            CDirector* director);
    // Around an existing system window, never floating.
    virtual void IDialogFromRef(WindowRef macWindow, CDesktop* desktop, CDirector* director);

    // Moves the focus to the next (or previous) pane that can take it; a
    // field that will not give up the focus keeps it.
    virtual void DoTab(bool forward);
    // Fills in first, last, next and previous around info->current. A pane
    // not really visible is skipped with all the panes inside it.
    virtual void FindGophers(tGopherInfo* info);
    // The first button of the window whose click command it is; null when
    // there is none.
    virtual CButton* FindButton(long command);
    // Enables or disables the button of the command, if any. An inactive
    // window only notes it, and the button shows it once the window is
    // active again.
    virtual void SetCmdEnable(long command, bool enable);
    // The button of the command becomes the default; 0, or a command of no
    // button, changes nothing.
    virtual void SetDefaultCmd(long command);
    // Null leaves the dialog without a default button.
    virtual void SetDefaultButton(CButton* button);
    CButton* GetDefaultButton() const { return fDefaultButton; }
    // Scrolls the item panorama so that the pane, and its border, show; only
    // a dialog with both scroll bars, while active, and only for panes in the
    // panorama. A pane larger than the view shows its bottom (right) edge.
    virtual void ScrollToPane(CPane* pane);
    // Whether the dialog may end: the gopher gives up the focus, and every
    // dialog field finds its text good. The first refusing field is
    // selected and takes the focus.
    virtual bool Validate();
    // Dialogs keep nothing of their own in a stream.
    virtual void PutTo(CStream& /*stream*/) {}
    virtual void GetFrom(CStream& /*stream*/) {}
    // The panorama that holds the items: in a scroll pane when any flag is
    // set, otherwise straight in the window. Only with both scroll bars does
    // the dialog scroll to the field with the focus.
    virtual void MakePanorama(bool horizontal, bool vertical, bool sizeBox);
    CPanorama* GetItemPanorama() const { return fItemPanorama; }
    bool ScrollsToFocus() const { return fScrollsToFocus; }

    // The dialog keys; the others go up the chain of command.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    // A pane that became the gopher is scrolled into view.
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    // Closes only a valid dialog.
    void Close() override;

protected:
    CButton* fDefaultButton = nullptr;
    CPanorama* fItemPanorama = nullptr;
    bool fScrollsToFocus = false;

private:
    void FindGophersIn(CView* view, tGopherInfo* info);
    // Whether the item panorama encloses the pane.
    bool InItemPanorama(const CPane* pane) const;
    // The button that the key presses, when any.
    void PressButton(CButton* button);
};
