// The pane that owns one toolbox control and keeps the two in step: the
// control sits at the pane's interior, is shown, hidden, hilited, moved and
// resized with the pane, is tracked when the pane is clicked, and is drawn
// also into ports other than its window's (printing). A pane inside an
// HIView pane moves its control into that pane's embedding view.
#pragma once

#include "carbon/controls/Controls.h"
#include "carbon/hiview/HIView.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CPane.h"

class CControl : public CPane {
public:
    // The value changed; info points at the new 16-bit value.
    static constexpr ChangeReason kValueChanged = 'CON0';

    CControl() = default;
    // Disposes of the toolbox control, also when its window went first.
    ~CControl() override;

    ControlRef GetMacControl() const { return fMacControl; }

    // 16-bit values, kept within the range by the control. Setting the value
    // tells the chain of command and the dependents, even when it is the same.
    virtual void SetValue(short value);
    virtual short GetValue() const;
    virtual void SetMaxValue(short maximum);
    virtual short GetMaxValue() const;
    virtual void SetMinValue(short minimum);
    virtual short GetMinValue() const;
    // Platform errors are raised; a control without a title answers "".
    virtual void SetTitle(const TCFString& title);
    virtual TCFString GetTitle() const;
    virtual void SetActionProc(ControlActionUPP actionProc);
    virtual void HideSelf();
    // The help states: 1 disabled while inactive, 2 on without a control or
    // with a value, else 0 enabled.
    virtual short GetHelpBalloonState() const;
    // -50 without a control or the Appearance Manager; in a Japanese run the
    // record's font is not used.
    virtual void SetFontStyleRec(const ControlFontStyleRec& style);
    virtual void GetFontStyleRec(ControlFontStyleRec* style) const;

    // What a subclass does after the thumb moved by delta without an action
    // routine, and after a click released over the part it began in.
    virtual void DoThumbDragged(short /*delta*/) {}
    virtual void DoGoodClick(short /*part*/) {}
    virtual bool SupportsKeyboardFocus() const;

    void Show() override;
    void Hide() override;
    void SuperHide() override;
    void Activate() override;
    void Deactivate() override;
    // Unlike a pane, prepares again even when it was the last one prepared:
    // the window's port at origin (0, 0), clipped to the aperture grown by
    // the clip outset.
    void Prepare() override;
    void PrepareToPrint() override;
    // Without redraw the window's update region stays as it was.
    void Offset(long dh, long dv, bool redraw) override;
    void ChangeSize(const Rect* delta, bool redraw) override;
    void Draw(Rect* area) override;
    void DrawAll(Rect* area) override;
    void RefreshLongRect(const LongRect* area) override;
    // Tracks the click with the control's own action routine; a thumb drag
    // reports the change of value.
    void DoClick(Point hitPt, short modifiers, long when) override;
    // A control with the keyboard focus sees every key but Tab, Return and
    // Enter; the chain of command sees them all.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void DoKeyUp(char theChar, Byte keyCode, EventRecord* event) override;

    void SetClipOutset(short h, short v) {
        fClipOutsetH = h;
        fClipOutsetV = v;
    }
    // Moves the control (none: the pane's own) into the embedding view of the
    // HIView pane the pane lies in, at the same place in the window.
    void EmbedControlInParentHIView(ControlRef control);
    // The HIView layer hosts pane trees in views and says, for a pane, into
    // which view its controls go (null: the pane is in no such tree), and
    // attaches to an embedded control what keeps it placed in its parent.
    struct HIViewPaneLink {
        HIViewRef (*embeddingView)(CPane* pane);
        void (*attachFixer)(ControlRef control);
    };
    static void SetHIViewPaneLink(const HIViewPaneLink& link) { sHIViewPaneLink = link; }

protected:
    // Makes the pane's classic toolbox control at its frame, in window
    // coordinates, and holds it; fails when the toolbox makes none.
    void NewMacControl(ConstStr255Param title, bool visible, short value, short minimum, short maximum,
                       short definition);
    // The pane keeps a reference of its own to a control that is a view,
    // which the window releases with its view tree.
    void HoldMacView();
    // Puts the toolbox control at the pane's interior, in window coordinates.
    void PlaceMacControl();
    void PlaceMacControl(bool resize);
    // The control's bounds grown by 4 pixels, invalid in its window.
    void InvalControlBounds();
    // Prepare with the clip grown by h and v.
    void PrepareClipped(short h, short v);
    // The aperture in window coordinates grown by h and v.
    void ClipToAperture(short h, short v);
    HIViewRef EmbeddingView();

    short fPatternOffsetV = 0;
    short fPatternOffsetH = 0;
    short fClipOutsetV = 0;
    short fClipOutsetH = 0;
    ControlRef fMacControl = nullptr;

private:
    // A press that did not come from the mouse (Space on a button reached
    // with Tab) reaches the pane as a good click.
    static OSStatus HandleSimulatedHit(EventHandlerCallRef callRef, EventRef event, void* pane);

    bool fHoldsView = false;
    EventHandlerRef fSimulatedHitHandler = nullptr;
    void MoveKeepingUpdates(bool resize, bool redraw);
    void PassKeyToControl(char theChar, Byte keyCode, const EventRecord* event);
    void DrawElsewhere();

    static HIViewPaneLink sHIViewPaneLink;
};
