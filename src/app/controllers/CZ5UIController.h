// What in the main window depends on the disc type: the buttons of the bottom
// bar it takes over, the content pane it asks the document for, the menu and
// Carbon commands of its disc type, its options in the formats drawer, and
// switching its part of the window off while a disc is written. The document
// makes one controller per family of disc types, keeps them for its whole
// life and keeps one of them current.
//
// A controller never holds on to its content pane: the document makes and
// destroys panes at every change of disc type, so the controller asks the
// document for the current one each time and checks its class.
#pragma once

#include "base/MacTypes.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/hiview/views/CHIView.h"

class CRiduDORURDoc;
class CWindow;
class CZ5ContentPane;

// Control ids ('Melv' signature) of the main window's bottom bar.
inline constexpr OSType kAllBottomButtons[] = {'6NuD', '6NuF', '6Add', '6Rmv', '6Imp', '6Exp', '6FRw',
                                               '6Ply', '6Pau', '6FFw', '6Stp', '6AuW', '6Tim'};
inline constexpr OSType kPlayerButtons[] = {'6FRw', '6Ply', '6Pau', '6FFw', '6Stp', '6AuW', '6Tim'};
// In a take-over list, the whole player group, left where the window has it.
inline constexpr OSType kPlayerGroup = 'Ply6';
// The invisible view whose top-left corner is where the taken-over buttons start.
inline constexpr OSType kButtonPlaceholder = '66PH';
// The controller area that shows a controller's own view instead of '6Ctr'.
inline constexpr OSType kCustomGUIContainer = 'Cent';

// Take-over lists of the families; the copy controller and that of the other
// disc types take over nothing.
inline constexpr OSType kStealTheseButtonsData[] = {'6NuD', '6NuF', '6Add', '6Rmv'};
inline constexpr OSType kStealTheseButtonsDVD[] = {'6NuD', '6NuF', '6Add', '6Rmv'};
inline constexpr OSType kStealTheseButtonsMP3[] = {'6NuD', '6NuF', '6Add', '6Rmv'};
inline constexpr OSType kStealTheseButtonsAudio[] = {'6Add', '6Rmv', '6Exp', kPlayerGroup};
inline constexpr OSType kStealTheseButtonsVideo[] = {'6Add', '6Rmv', '6Exp'};

class CZ5UIController : public CBureaucrat {
public:
    // What a Carbon command answers when nobody took it.
    static constexpr OSStatus kCommandNotHandled = -9874;
    // The columns of the taken-over buttons are this far apart.
    static constexpr short kButtonSpacing = 60;

    // document is the supervisor and is never null. buttons (count ids) stays
    // the caller's and must outlive the controller; null with 0 takes none.
    CZ5UIController(CRiduDORURDoc* document, bool takesNoButtons, const OSType* buttons, long count);
    // Releases the custom view.
    ~CZ5UIController() override;
    CZ5UIController(const CZ5UIController&) = delete;
    CZ5UIController& operator=(const CZ5UIController&) = delete;

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    // The controller becomes current: takes its buttons over, shows its
    // custom view (made when missing) and answers the pane that should get
    // the keyboard (the current content pane in the base; may be null).
    virtual CBureaucrat* SwapIn();
    // Another disc type is shown (false) or the disc goes away (true, which
    // destroys the custom view).
    virtual void SwapOut(bool destroy);
    virtual void CreateCustomGUI();
    virtual void DestroyCustomGUI();
    // The drawer already shows the subtype's options: set this family's boxes.
    virtual void UpdateFormatsDrawer();
    virtual void DisableUIForWriting();
    virtual void EnableUIAfterWriting();
    virtual void RefreshContentsPane();
    // The document redraws its fill indicator on its next periodic pass.
    virtual void UpdateFillIndicator();
    virtual CRiduDORURDoc* GetDoc() const;
    // Throws 'nilP' when the document has no window.
    virtual CWindow* GetWindow() const;
    virtual void Resume();
    virtual void Suspend();
    virtual void StealButtons();

    // Retained; null until made.
    CHIView GetCustomGUIView() const { return fCustomGUIView; }
    CHIView GetCustomGUIContainer() const;
    bool TakesNoButtons() const { return fTakesNoButtons; }

protected:
    // A subclass that makes its own view puts it here; the controller keeps
    // its own retain.
    void SetCustomGUIView(const CHIView& view) { fCustomGUIView = view; }
    CZ5ContentPane* GetCurrentContentPane() const;
    CHIView GetControl(OSType id) const;

private:
    // Shows the control at (column, row), keeping its size.
    void PlaceButton(OSType id, short column, short row) const;

    CRiduDORURDoc* fDoc;
    bool fTakesNoButtons;
    const OSType* fStealButtons;
    long fNumStealButtons;
    CHIView fCustomGUIView;
};
