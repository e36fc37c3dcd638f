// A button pane: a push button, or any control made from a 'CNTL' template,
// that sends its click command up the chain of command. A dialog's default
// button wears the ring; SimulateClick presses it from the keyboard. A bevel
// button with a menu sends the command of the item chosen from the menu.
#pragma once

#include "carbon/menus/Menus.h"
#include "src/framework/views/CControl.h"

class CButton : public CControl {
public:
    static constexpr short kClipOutset = 5;
    // Ticks a button shows pressed when the keyboard presses it.
    static constexpr unsigned long kSimulatedPressTicks = 8;

    // Wants clicks; no click command, not default, no menu.
    CButton();

    // From 'CNTL' resID: bounds, value, visible, maximum, minimum,
    // procedure and title. Only bevel buttons (procedures 32 to 47) keep the
    // template's value and range; other buttons are 0 up to 1 at 0. A missing
    // or short template fails.
    void IButton(short resID, CView* enclosure, CBureaucrat* supervisor);
    // A pane that stays put, then its control.
    void INewButton(short width, short height, short h, short v, const TCFString& title, bool visible,
                    short definition, CView* enclosure, CBureaucrat* supervisor, short value, short minimum,
                    short maximum);

    virtual void SetClickCmd(long command) { fClickCmd = command; }
    virtual long GetClickCmd() const { return fClickCmd; }
    virtual bool IsDefault() const { return fIsDefault; }
    // The ring and the place around it redraw only when the state changes.
    virtual void SetDefault(bool isDefault);
    // Only while active: shows the button pressed for 8 ticks, then acts as
    // a click released over it.
    virtual void SimulateClick();

    short GetDefinition() const { return fDefinition; }
    MenuRef GetMenu() const { return fMenu; }
    short GetMenuID() const { return fMenuID; }

    // Also redraw the border when the state changes.
    void Activate() override;
    void Deactivate() override;
    // The clip reaches 5 pixels beyond the aperture for the ring.
    void Prepare() override;
    // The menus are brought up to date before a menu is popped up.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void DoGoodClick(short part) override;

protected:
    // Makes the toolbox control at the pane's frame. A bevel button's
    // non-zero value is the id of its menu, which the menu bar manager
    // gets to know and unchecks; the button's value then starts at 0.
    void INewButtonX(const TCFString& title, bool visible, short definition, short value, short minimum,
                     short maximum);
    // Sends a non-zero command to the supervisor.
    void SendCommand(long command);

    long fClickCmd = 0;
    short fDefinition = 0;
    bool fIsDefault = false;
    MenuRef fMenu = nullptr;
    short fMenuID = 0;

private:
    void TakeMenu(short menuID);
    void HandMenuToControl();
};
