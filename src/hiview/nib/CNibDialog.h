// A framework dialog around a window built from a nib. Its views are system
// and registered views found by their ids; the fields refuse through the
// input filters attached to them. A nib window may be a drawer, which the
// dialog opens and closes; the drawer's changes are told to the dialog's
// dependents.
#pragma once

#include "src/framework/dialogs/CDialog.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/events/TCarbonEvent.h"
#include "src/hiview/events/TEventHandler.h"

class CDirector;
class CHIViewPane;

class CNibDialog : public CDialog {
public:
    // What the dependents hear when the drawer changes: a record of the
    // event kind ('wind' 220 to 223) and the drawer window.
    static constexpr ChangeReason kDrawerChanged = 'Drwr';
    struct DrawerChange {
        UInt32 eventKind;
        WindowRef drawer;
    };

    // The dialog whose window is being built from its nib, else null: the
    // pane trees inside its views take it as their supervisor.
    static CNibDialog* sFetalNibDialog;

    CNibDialog();
    ~CNibDialog() override;

    // Builds the window from the nib and joins the desktop under the
    // director; loading failures are thrown with the platform's status.
    OSStatus INibDialog(const TCFString& nibName, const TCFString& windowName, CDirector* director);

    CHIView FindContentHIView() const;
    // At any depth below the content view.
    CHIView FindHIViewByID(OSType signature, SInt32 id, bool mustExist) const;
    // The view, which must exist, bound to its superview as the flags say.
    CHIView BindSub(OSType signature, SInt32 id, SInt32 bindFlags, SInt32 growFlags);
    // The root of the classic panes that the view, which must exist and be
    // a pane view, hosts.
    CHIViewPane* FindHIViewPaneByID(OSType signature, SInt32 id) const;

    // Refuses as soon as the input filter of a view, in the order of the
    // view tree, refuses its text.
    bool Validate() override;
    bool IsNibWindow() const override { return true; }
    // Return and Enter click the window's default button, Escape and
    // Command-period its cancel button, when it has them.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;

    // Views that must exist; failures are thrown.
    virtual void SetDefaultHIButton(const CHIView& button);
    virtual void SetDefaultHIButton(OSType signature, SInt32 id);
    virtual void SetCancelHIButton(const CHIView& button);
    virtual void SetCancelHIButton(OSType signature, SInt32 id);

    // For a dialog whose window is a drawer. With fitOnScreen the parent
    // first moves away from the screen's edge so that the drawer fits.
    // Failures are thrown.
    virtual void OpenDrawerWindow(OptionBits edge, bool async, bool fitOnScreen);
    virtual void CloseDrawerWindow(bool async);
    // Opens a closed or closing drawer, closes an open or opening one;
    // answers the state it found.
    virtual UInt32 ToggleDrawerWindow(OptionBits edge, bool async, bool fitOnScreen);
    virtual bool IsDrawerOpen() const;
    // Tells the dependents of the drawer's changes; the events go on to the
    // other handlers.
    virtual OSStatus HandleNibDialogEvents(EventHandlerCallRef callRef, TCarbonEvent& event);

private:
    OSStatus HandleNibDialogEventsNonVirtual(EventHandlerCallRef callRef, EventRef event);
    // How far the drawer's parent must move for the drawer to fit on the
    // parent's screen at the edge.
    Point FitOffset(OptionBits edge) const;

    TEventHandler<CNibDialog> fHandler;
};
