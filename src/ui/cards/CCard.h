// A card: one page of a tabbed settings dialog, built into the panel its tab
// shows. The dialog shows and hides its cards as the tab changes; a card
// brings its own panes up to date when shown.
//
// The static functions build a card's controls from control resources, so a
// card's buttons and check boxes are laid out in the dialog's own resources.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CPane.h"

class CBureaucrat;
class CButton;
class CCaption;
class CCheckBox;
class CView;

class CCard {
public:
    explicit CCard(CView* panel) : fPanel(panel) {}
    virtual ~CCard() = default;
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;

    virtual void Show() {}
    virtual void Hide() {}

    CView* GetPanel() const { return fPanel; }

    // A button from 'CNTL' controlID whose title may end in a command
    // ("Add…#25006"): the number becomes its click command and leaves the
    // title.
    static CButton* AddOneButton(short controlID, CView* enclosure, CBureaucrat* supervisor,
                                 SizingOption hSizing, SizingOption vSizing);
    // A check box read like AddOneButton; colour is accepted for the callers'
    // sake and not used.
    static CCheckBox* AddUsableCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor,
                                        SizingOption hSizing, SizingOption vSizing, short colour);
    // A check box whose title stays as the resource gives it.
    static CCheckBox* AddOneCheckBox(short controlID, CView* enclosure, CBureaucrat* supervisor,
                                     SizingOption hSizing, SizingOption vSizing);
    // A caption in the pen's own colours, in the theme font, showing text.
    static CCaption* AddOneCaption(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                   short h, short v, SizingOption hSizing, SizingOption vSizing,
                                   const TCFString& text, UInt16 themeFont);

protected:
    CView* fPanel;
};
