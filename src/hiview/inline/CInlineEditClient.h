// Runs the in-place edit of a name: decides whether a click on a static text
// starts one, puts an editable field of the same font over the text on the
// next pass of the event loop, filters and sizes what is typed, and commits
// or discards the new name. Owners (panes, tables) derive from it and answer
// whether to edit, how to store a name and where Tab goes.
//
// Requests made inside event handlers (start, stop) are only noted there and
// carried out by SpendTime on a later pass, outside the handlers.
#pragma once

#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/events/CEventRef.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/inline/SInlineRefCon.h"
#include "src/hiview/events/TEventHandler.h"

class CBureaucrat;
class CInlineTextAttachment;
class CInlineTextFilter;

class CInlineEditClient : public LPeriodical {
public:
    CInlineEditClient();
    // An edit still open goes without being committed: the owner that wants
    // its text kept kills the edit first.
    ~CInlineEditClient() override;

    void SpendTime(const EventRecord& event) override;

    // --- What owners answer
    // 0 takes the text (which may be changed), nonzero refuses it. Base: 0.
    virtual long CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool interactive);
    virtual bool AllowInlineEdit(const SInlineRefCon* refCon);
    // True when the owner moved the edit itself; false lets the field have
    // the Tab.
    virtual bool InlineEditTabulator(const SInlineRefCon* refCon, unsigned long modifiers);
    // Seconds a click waits for a second one before the edit starts.
    virtual double GetInlineEditDelay() const;
    // Removes the field, shows the static text again and gives the keyboard
    // back to the gopher of before.
    virtual void TearDownInlineEdit();

    // --- Running an edit
    // From the attachment's track event, the button down on the text: true
    // when the click was taken for an edit.
    bool ConsiderEdit(const CHIView& view, CInlineTextAttachment* attachment);
    void StartInlineEdit(const CHIView& view, CInlineTextAttachment* attachment);
    // The running edit is committed on a later pass.
    void StopInlineEdit();
    bool IsInlineEditing() const { return !fEditView.IsNull(); }
    CHIView GetInlineEditText() const { return fEditView; }
    CHIView GetInlineEditStaticText() const { return fStaticView; }
    // 0 when the edit is over; nonzero when the text was refused.
    long TryToCommit(bool interactive);
    // Commits; a refused text is discarded with a beep.
    void KillInlineEdit();
    // True when no edit is left open.
    bool AskInlineEditToClose();

    // The attachment's view is going: an edit of it ends without a commit,
    // and a pending start on it is forgotten.
    void AttachmentGoing(CInlineTextAttachment* attachment);

    void SetupEditField(WindowRef window, const HIRect& frame, const TCFString& text,
                        const ControlFontStyleRec& style, const SInlineRefCon* refCon);
    void FitToOptimalSize();
    CGFloat FieldRise(CGFloat fieldHeight) const;
    void UpdateLimitWidth(long width);
    void UpdateLocation(long left, long top);

protected:
    // Whether the key may go to the field; a filter may change its text.
    bool ConvertChar(EventRef event);
    OSStatus TypeChar(EventHandlerCallRef callRef, EventRef event);

    OSStatus HandleKeyDown(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleSetFocusPart(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleCommand(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleGuardClick(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleDrawContent(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleWindowDeactivate(EventHandlerCallRef callRef, EventRef event);

private:
    using Handler = TEventHandler<CInlineEditClient>;

    void SetUpPendingEdit();
    void StopPendingEdit(EventRef pending);
    void RemoveEditHandlers();
    void RemoveEditView();
    const SInlineRefCon* RefCon() const;
    CInlineTextFilter* Filter() const;

    CHIView fEditView;
    CHIView fStaticView;
    CInlineTextAttachment* fEditAttachment = nullptr;
    CHIView fCandidateView;
    CInlineTextAttachment* fCandidateAttachment = nullptr;
    CEventRef fPendingEvent;
    Handler fKeyHandler;
    Handler fFocusHandler;
    Handler fCommandHandler;
    Handler fGuardClickHandler;
    Handler fDrawHandler;
    Handler fDeactivateHandler;
    bool fStartPending = false;
    bool fStopPending = false;
    long fLimitWidth = 0;
    CBureaucrat* fSavedGopher = nullptr;
    // Where the guard-click, update and deactivation handlers are.
    WindowRef fHandlerWindow = nullptr;
    // Until then a click is the second of a double click, the owner's.
    UInt32 fSecondClickDeadline = 0;
};
