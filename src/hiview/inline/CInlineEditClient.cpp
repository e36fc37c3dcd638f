/*
 * Runs the editing of a static text in place, from the click that asks for it to the commit.
 * ConsiderEdit tells a slow single click from a double click; StartInlineEdit and StopInlineEdit
 * then merely set flags, and SpendTime does the work on a later idle pass, outside the event
 * handlers. Setting up hides the static view, puts an edit control in its place and installs
 * handlers on the field and its window. Keys pass through the attachment's filter, and TryToCommit
 * validates, commits and tears down. The saved gopher and the static view must come back however
 * the edit ends.
 */
#include "src/hiview/inline/CInlineEditClient.h"

#include "base/Clock.h"
#include "carbon/controls/Controls.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/processes/Sound.h"
#include "carbon/views/ControlDefinitions.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/CInlineTextAttachment.h"
#include "src/hiview/inline/CInlineTextFilter.h"
#include "src/hiview/inline/InlineEditUtilities.h"
#include "src/hiview/inline/InlineEditing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr short kEditMenuID = 3;
constexpr OSType kKeyScriptTag = 'kscr';
constexpr OSType kAnyScript = 'any ';

enum class Tracked { up, down, moved, timedOut };

// Whether the window is still among the program's windows; a window that
// went is only compared, never read.
bool WindowExists(WindowRef window) {
    for (WindowRef each = GetWindowList(); each; each = GetNextWindow(each))
        if (each == window) return true;
    return false;
}

// The view's frame in its window's port: offset by the port's origin and the
// frame of every superview below the content view.
Rect PortRectOf(const CHIView& view) {
    Rect rect;
    HIRectToRect(view.Frame(), &rect);
    Rect port;
    GetPortBounds(GetWindowPort(view.GetOwner()), &port);
    OffsetRect(&rect, port.left, port.top);
    CHIView content = CHIView::FindContentView(view.GetOwner());
    // Frames are relative to their superview, so the offsets add up: a view at 10 inside a
    // superview at 100, with the port's left at 0, ends at 110.
    for (CHIView up = view.GetSuperview(); !up.IsNull() && !(up == content); up = up.GetSuperview()) {
        HIRect frame = up.Frame();
        OffsetRect(&rect, short(frame.origin.x), short(frame.origin.y));
    }
    return rect;
}

// The key's text as one number, its UTF-16 units read as big-endian digits.
bool KeyText(EventRef event, std::vector<UniChar>* units, unsigned long* c) {
    ByteCount size = 0;
    if (GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr ||
        size < 1 || size > 4)
        return false;
    // Rounding up keeps the buffer at least as large as the size read below: 1 byte gets one unit,
    // 3 or 4 bytes get two.
    units->assign((size + 1) / sizeof(UniChar), 0);
    FailOSErr(GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, size, nullptr,
                                units->data()));
    *c = 0;
    for (UniChar unit : *units) *c = (*c << 16) | unit;
    return true;
}

// The text goes in first, because the selection's offsets refer to the text being put back.
void SetEditTextAndSelection(const CHIView& field, const TCFString& text, ControlEditTextSelectionRec selection) {
    CHIView(field).SetEditText(text);
    SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection);
}

ControlEditTextSelectionRec SelectionOf(const CHIView& field) {
    ControlEditTextSelectionRec selection{0, 0};
    GetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    return selection;
}

// The click that ended an edit, given again once the edit is gone: to the
// view under it in a compositing window, else to the framework's desktop.
void ReplayClick(EventRef click) {
    Point where{};
    UInt32 modifiers = 0;
    if (GetEventParameter(click, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                          &where) != noErr)
        return;
    GetEventParameter(click, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    WindowRef window = nullptr;
    // A click on a title bar, a menu or another part outside a window's content is not given
    // again.
    if (FindWindow(where, &window) != inContent || !window) return;
    if (IsWindowCompositing(window)) {
        Rect content;
        GetWindowBounds(window, kWindowContentRgn, &content);
        // The click is in global coordinates and the control search wants them from the content's
        // corner: v 120 with the content's top at 100 becomes 20.
        Point local{short(where.v - content.top), short(where.h - content.left)};
        if (ControlRef hit = FindControlUnderMouse(local, window, nullptr))
            HandleControlClick(hit, local, EventModifiers(modifiers), nullptr);
        return;
    }
    if (!gDesktop) return;
    EventRecord record{::mouseDown, 0, TickCount(), where, EventModifiers(modifiers)};
    gDesktop->DispatchClick(&record);
}

} // namespace

CInlineEditClient::CInlineEditClient() {
    // The handlers are bound to their methods once here, but receive nothing until SetupEditField
    // installs them for an edit.
    for (Handler* handler : {&fKeyHandler, &fFocusHandler, &fCommandHandler, &fGuardClickHandler, &fDrawHandler,
                             &fDeactivateHandler})
        handler->SetOwner(this);
    fKeyHandler.SetMember(&CInlineEditClient::HandleKeyDown);
    fFocusHandler.SetMember(&CInlineEditClient::HandleSetFocusPart);
    fCommandHandler.SetMember(&CInlineEditClient::HandleCommand);
    fGuardClickHandler.SetMember(&CInlineEditClient::HandleGuardClick);
    fDrawHandler.SetMember(&CInlineEditClient::HandleDrawContent);
    fDeactivateHandler.SetMember(&CInlineEditClient::HandleWindowDeactivate);
}

CInlineEditClient::~CInlineEditClient() {
    // Handlers go first, so that removing the field cannot call back into a client half destroyed.
    // A running edit is dropped without a commit, and the static text shows its old value.
    RemoveEditHandlers();
    if (GetCurrentInlineEditClient() == this) SetCurrentInlineEditClient(nullptr);
    if (IsInlineEditing()) {
        RemoveEditView();
        fStaticView.Show();
    }
}

// 0 means accepted: TryToCommit then writes the text into the static view. A derived class returns
// another value to keep the field open.
long CInlineEditClient::CommitInlineEditData(TCFString&, const SInlineRefCon*, bool) { return 0; }

bool CInlineEditClient::AllowInlineEdit(const SInlineRefCon*) { return true; }

bool CInlineEditClient::InlineEditTabulator(const SInlineRefCon*, unsigned long) { return false; }

// In seconds; ConsiderEdit waits this long after the button is released, and 0 or less starts the
// edit at the release.
double CInlineEditClient::GetInlineEditDelay() const { return 1.0; }

const SInlineRefCon* CInlineEditClient::RefCon() const {
    return fEditAttachment ? fEditAttachment->GetRefCon() : nullptr;
}

CInlineTextFilter* CInlineEditClient::Filter() const {
    return fEditAttachment ? fEditAttachment->GetFilter() : nullptr;
}

// --- Deciding on a click

bool CInlineEditClient::ConsiderEdit(const CHIView& view, CInlineTextAttachment* attachment) {
    // The press that ended an earlier wait as a double click comes back here as a click of its
    // own. With a double-click time of 30 ticks and that press seen at tick 1000, a call at 1005
    // is turned away, and clearing the deadline lets the next click count again.
    if (TickCount() < fSecondClickDeadline) {
        fSecondClickDeadline = 0;
        return false;
    }
    if (!AllowInlineEdit(attachment->GetRefCon())) return false;
    WindowRef window = view.GetOwner();
    Rect rect = PortRectOf(view);
    double delay = GetInlineEditDelay();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    bool released = false;
    double releaseTime = 0;
    for (;;) {
        Point where{};
        Tracked tracked = Tracked::moved;
        if (!released) {
            // The wait has two phases. While the button is down this call tracks the mouse and
            // leaves the mouse-up in the queue for others; a timeout in this phase starts nothing,
            // so a long press just goes on waiting.
            MouseTrackingResult result = 0;
            FailOSErr(TrackMouseLocationWithOptions(GetWindowPort(window), kTrackMouseLocationOptionDontConsumeMouseUp,
                                                    delay, &where, nullptr, &result));
            tracked = result == kMouseTrackingMouseUp ? Tracked::up
                      : result == kMouseTrackingTimedOut ? Tracked::timedOut
                                                        : Tracked::moved;
        } else {
            // GetMouse answers in the current port's coordinates, so the window's port must be set
            // before its point is compared with rect. Every return of the loop puts the saved port
            // back.
            SetPortWindowPort(window);
            GetMouse(&where);
            EventRecord next;
            if (GetTimeInSeconds() - releaseTime >= delay) {
                tracked = Tracked::timedOut;
            } else if (EventAvail(mDownMask, &next)) {
                // EventAvail looks without removing, so the second press stays queued and is
                // delivered as usual.
                tracked = Tracked::down;
            } else {
                // Sleeping one tick keeps the polling from taking the whole processor.
                Delay(1, nullptr);
            }
        }
        bool inside = where.h >= rect.left && where.h < rect.right && where.v >= rect.top && where.v < rect.bottom;
        // Leaving the view with the button down gives the edit up. Leaving it after the release
        // but within the delay starts the edit early, though the answer is still false.
        if (!inside) {
            SetPort(saved);
            if (released && GetTimeInSeconds() - releaseTime < delay) StartInlineEdit(view, attachment);
            return false;
        }
        if (tracked == Tracked::up && !released) {
            released = true;
            releaseTime = GetTimeInSeconds();
            if (delay <= 0) {
                SetPort(saved);
                StartInlineEdit(view, attachment);
                return true;
            }
        } else if (tracked == Tracked::down) {
            SetPort(saved);
            fSecondClickDeadline = TickCount() + GetDblTime();
            return false;
        } else if (tracked == Tracked::timedOut && released) {
            SetPort(saved);
            StartInlineEdit(view, attachment);
            return true;
        }
    }
}

void CInlineEditClient::StartInlineEdit(const CHIView& view, CInlineTextAttachment* attachment) {
    // Only the candidate is noted here; a running edit keeps its own view and attachment until
    // SpendTime has closed it.
    fCandidateView = view;
    fCandidateAttachment = attachment;
    fStartPending = true;
    StartRepeating();
}

void CInlineEditClient::StopInlineEdit() {
    if (!IsInlineEditing()) return;
    fStopPending = true;
    StartRepeating();
}

void CInlineEditClient::AttachmentGoing(CInlineTextAttachment* attachment) {
    // A start that was asked for but not yet carried out is cancelled, since SetUpPendingEdit
    // would otherwise use a pointer to an attachment that is gone.
    if (fCandidateAttachment == attachment) {
        fCandidateAttachment = nullptr;
        fCandidateView = CHIView::Null;
        fStartPending = false;
    }
    // The running edit ends at once and without a commit, as its filter and reference data go with
    // the attachment. The qualified name calls this class's own teardown whatever a derived class
    // defines.
    if (fEditAttachment == attachment && IsInlineEditing()) CInlineEditClient::TearDownInlineEdit();
}

// --- Setting up and tearing down, outside the event handlers

void CInlineEditClient::SpendTime(const EventRecord&) {
    EventRef pending = fPendingEvent.Get();
    // A reference of our own keeps the click alive after the holder is cleared, until it has been
    // replayed; both the normal path and the throwing one release it.
    if (pending) RetainEvent(pending);
    fPendingEvent.Set(nullptr);
    try {
        // A stop goes before a start. With an edit open and a new one asked for, one pass marks
        // the stop, the next commits the old edit, and once that has closed a further pass sets up
        // the new one. A pass with nothing to do ends the repeating.
        if (fStopPending) StopPendingEdit(pending);
        else if (fStartPending && IsInlineEditing()) fStopPending = true;
        else if (fStartPending) SetUpPendingEdit();
        else StopRepeating();
    } catch (...) {
        if (pending) ReleaseEvent(pending);
        throw;
    }
    if (pending) ReleaseEvent(pending);
}

void CInlineEditClient::StopPendingEdit(EventRef pending) {
    if (!IsInlineEditing()) {
        fStopPending = false;
        return;
    }
    // Cleared before the commit, so that a throw does not bring the same stop back on the next
    // pass.
    fStopPending = false;
    long result = TryToCommit(true);
    // Cleared again, because a loss of focus during the commit, for instance to an alert, reaches
    // HandleSetFocusPart and asks for another stop; a refused text would then be tried again at
    // once.
    fStopPending = false;
    // The click is replayed only after the edit has closed. When the text was refused it is
    // dropped and the field stays open.
    if (result == 0 && pending) ReplayClick(pending);
}

void CInlineEditClient::SetUpPendingEdit() {
    // The request is used up before anything can fail, so a failed setup is not repeated on each
    // pass.
    fStartPending = false;
    CInlineTextAttachment* attachment = fCandidateAttachment;
    CHIView view = fCandidateView;
    fCandidateAttachment = nullptr;
    fCandidateView = CHIView::Null;
    if (!attachment) return;
    // Read before BecomeGopher, which changes gGopher; TearDownInlineEdit hands the role back to
    // this one.
    fSavedGopher = gGopher;
    if (!attachment->BecomeGopher(true)) {
        fSavedGopher = nullptr;
        return;
    }
    fStaticView = view;
    fEditAttachment = attachment;
    try {
        ControlFontStyleRec style{};
        Size actual = 0;
        fStaticView.GetData(kControlFontStyleTag, kControlEntireControl, sizeof style, &actual, &style);
        // A style that came back short would leave fields of the record unset, so the setup fails
        // here and the catch block undoes it.
        if (actual < Size(sizeof style)) FailOSErr('asrt');
        fLimitWidth = long(fStaticView.Frame().size.width);
        SetupEditField(fStaticView.GetOwner(), fStaticView.Frame(), fStaticView.GetStaticText(), style, nullptr);
        fStaticView.Hide();
        if (gBartender) gBartender->EnableMenu(kEditMenuID);
    } catch (...) {
        // Half an edit helps nobody: the static text and the gopher come back.
        CInlineEditClient::TearDownInlineEdit();
        throw;
    }
}

void CInlineEditClient::SetupEditField(WindowRef window, const HIRect& frame, const TCFString& text,
                                       const ControlFontStyleRec& style, const SInlineRefCon*) {
    bool compositing = IsWindowCompositing(window);
    Rect bounds;
    // The two kinds of window measure differently: a compositing one uses the view's frame within
    // its superview, the other the control's bounds in the window.
    if (compositing) HIRectToRect(frame, &bounds);
    else GetControlBounds(fStaticView, &bounds);
    ControlRef control = nullptr;
    FailOSErr(CreateEditUnicodeTextControl(window, &bounds, text.StringRef(), false, &style, &control));
    fEditView = CHIView(control);
    OSType anyScript = kAnyScript;
    SetControlData(control, kControlEditTextPart, kKeyScriptTag, sizeof anyScript, &anyScript);
    if (compositing) {
        // The field moves to the static text's superview, so that both frames are in the same
        // coordinates and can be compared directly in FitToOptimalSize.
        CHIView superview = fStaticView.GetSuperview();
        if (!superview.IsNull() && !(fEditView.GetSuperview() == superview)) {
            fEditView.RemoveFromSuperview();
            superview.AddSubview(fEditView);
        }
        fEditView.SetFrame(CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top));
    }
    FitToOptimalSize();
    fEditView.Show();
    // Focus is given before the handlers are installed, so HandleSetFocusPart hears only of later
    // changes.
    FailOSErr(SetKeyboardFocus(window, control, kControlEditTextPart));
    HIViewUpdateBugFix(window);

    static const EventTypeSpec kKeys[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                          {kEventClassKeyboard, kEventRawKeyRepeat}};
    EventTargetRef field = GetControlEventTarget(control);
    fKeyHandler.Install(field, 2, kKeys);
    fFocusHandler.Install(field, kEventClassControl, kEventControlSetFocusPart);
    fCommandHandler.Install(field, kEventClassCommand, kEventCommandProcess);
    EventTargetRef windowTarget = GetWindowEventTarget(window);
    fHandlerWindow = window;
    fGuardClickHandler.Install(windowTarget, kEventClassMouse, kEventMouseDown);
    // Compositing windows draw their views themselves; in the others the field has to be painted
    // again after the window's own content.
    if (!compositing) fDrawHandler.Install(windowTarget, kEventClassWindow, kEventWindowUpdate);
    fDeactivateHandler.Install(windowTarget, kEventClassWindow, kEventWindowDeactivated);
    SetCurrentInlineEditClient(this);
}

// The window's handlers go with the edit: the window may be disposed of
// before this client, and a handler left on it would outlive its target.
void CInlineEditClient::RemoveEditHandlers() {
    fKeyHandler.Remove();
    fFocusHandler.Remove();
    fCommandHandler.Remove();
    // A window that has been disposed of took its handlers along, so their references are just
    // forgotten; removing them would use dead references.
    bool windowGone = fHandlerWindow && !WindowExists(fHandlerWindow);
    for (Handler* handler : {&fGuardClickHandler, &fDrawHandler, &fDeactivateHandler}) {
        if (windowGone) handler->Forget();
        else handler->Remove();
    }
    fHandlerWindow = nullptr;
}

void CInlineEditClient::RemoveEditView() {
    // The field's handlers go before it may go itself.
    fKeyHandler.Remove();
    fFocusHandler.Remove();
    fCommandHandler.Remove();
    // The field goes with the reference its creation gave us, unless its
    // window already took it along.
    if (!fEditView.IsNull() && !fEditView.GetSuperview().IsNull()) DisposeControl(fEditView.Get());
    fEditView = CHIView::Null;
}

void CInlineEditClient::TearDownInlineEdit() {
    if (GetCurrentInlineEditClient() == this) SetCurrentInlineEditClient(nullptr);
    if (!IsInlineEditing()) return;
    WindowRef window = fStaticView.GetOwner();
    // The window may have closed during the edit. A null window skips all the redrawing below,
    // while the rest of the teardown still runs.
    if (window && !WindowExists(window)) window = nullptr;
    RemoveEditView();
    fStaticView.Show();
    RemoveEditHandlers();
    if (window && !fStaticView.GetSuperview().IsNull()) HIViewUpdateBugFix(window);
    if (window && !IsWindowCompositing(window)) {
        // Without compositing nothing repaints the area the field covered, so the window's content
        // is drawn anew and the caller's port put back.
        if (CWindow* owner = CWindow::FromMacWindow(window)) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            owner->Prepare();
            SetOrigin(0, 0);
            owner->DrawContent();
            SetPort(saved);
        }
    }
    fEditAttachment = nullptr;
    CBureaucrat* gopher = fSavedGopher;
    // Cleared before the call, so that a teardown entered again from BecomeGopher finds no gopher
    // to restore.
    fSavedGopher = nullptr;
    if (gopher) gopher->BecomeGopher(true);
}

// --- Size and place of the field

void CInlineEditClient::FitToOptimalSize() {
    if (!IsInlineEditing()) return;
    HIRect frame = fEditView.Frame();
    HIRect text = fStaticView.Frame();
    // The field first returns to the name's height and at most the limit width, so that the
    // measuring below does not start from the size left by the previous key.
    frame.size.height = text.size.height;
    frame.size.width = std::min<CGFloat>(CGFloat(fLimitWidth), text.size.width);
    fEditView.SetFrame(frame);
    Rect optimal{};
    GetBestControlRect(fEditView, &optimal, nullptr);
    // One pixel more than the best width: edges at 10 and 90 give 81.
    frame.size.width = optimal.right - optimal.left + 1;
    // The field's frame and margins need more than the one line of the
    // name: it grows to its font's height, centred on the name's line, so
    // the letters keep their tops and descenders.
    frame.size.height = std::max<CGFloat>(text.size.height, optimal.bottom - optimal.top);
    // With a name 16 high at 100 and a field 22 high, the rise is 3 and the field's top is 97.
    frame.origin.y = text.origin.y - FieldRise(frame.size.height);
    fEditView.SetFrame(frame);
}

CGFloat CInlineEditClient::FieldRise(CGFloat fieldHeight) const {
    // Rounded down to keep the field on whole pixels: 21 over 16 is 2.5 and gives 2.
    return std::floor((fieldHeight - fStaticView.Frame().size.height) / 2);
}

void CInlineEditClient::UpdateLimitWidth(long width) {
    if (!IsInlineEditing()) return;
    fLimitWidth = width;
    HIRect frame = fEditView.Frame();
    // A field too wide for the new limit is cut to it directly; one that fits is measured again,
    // as it may now have room to grow.
    if (frame.size.width > width) {
        frame.size.width = CGFloat(width);
        fEditView.SetFrame(frame);
    } else {
        FitToOptimalSize();
    }
}

void CInlineEditClient::UpdateLocation(long left, long top) {
    if (!IsInlineEditing()) return;
    HIRect frame = fEditView.Frame();
    // left and top are the place of the name, not of the field, so the rise is taken off to keep
    // the two centred on one line.
    frame.origin = CGPointMake(CGFloat(left), CGFloat(top) - FieldRise(frame.size.height));
    fEditView.SetFrame(frame);
}

// --- Keys and commands of the running edit

OSStatus CInlineEditClient::HandleKeyDown(EventHandlerCallRef callRef, EventRef event) {
    try {
        // The client decides what a tab does. If it declines, the event is reported as not handled
        // and other handlers may take it.
        if (IsTabulator(event)) {
            UInt32 modifiers = 0;
            OSStatus status = GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                                                nullptr, &modifiers);
            if (status != noErr) return status;
            return InlineEditTabulator(RefCon(), modifiers) ? noErr : eventNotHandledErr;
        }
        if (IsCarriageReturn(event)) {
            // This asks for the stop only. Committing here could dispose of the field while its
            // own key event is still being handled.
            StopInlineEdit();
            return noErr;
        }
        // A refused character is reported as handled, so the field never receives it.
        if (!ConvertChar(event)) return noErr;
        OSStatus status = TypeChar(callRef, event);
        FitToOptimalSize();
        return status;
    } catch (const LException& e) {
        // Exceptions must not escape into the Carbon dispatcher that called the handler, so they
        // end here as a status.
        return OSStatus(e.GetErrorCode());
    } catch (...) {
        return eventNotHandledErr;
    }
}

bool CInlineEditClient::ConvertChar(EventRef event) {
    CInlineTextFilter* filter = Filter();
    if (IsSpecialCharacter(event) || !filter) return true;
    std::vector<UniChar> units;
    unsigned long c = 0;
    if (!KeyText(event, &units, &c)) return true;
    unsigned long d = filter->ConvertChar(c, fEditView.GetEditText(), RefCon(), true);
    if (d == 0) return false;
    // The converted character replaces the one inside the event, and the field then types it as if
    // it had been the key: with a d-character filter, a becomes A.
    if (d != c) {
        // A single unit is written back, so a replacement beyond 0xFFFF is an error. A two-unit
        // character returned unchanged does not come this way.
        if (d > 0xFFFF) FailOSErr(paramErr);
        UniChar unit = UniChar(d);
        FailOSErr(SetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, sizeof unit, &unit));
    }
    return true;
}

// The field inserts the key; a text the filter's monitor refuses, or one
// past the maximum length, is put back as it was.
OSStatus CInlineEditClient::TypeChar(EventHandlerCallRef callRef, EventRef event) {
    CHIView field = fEditView;
    TCFString before = field.GetEditText();
    ControlEditTextSelectionRec selection = SelectionOf(field);
    OSStatus status = CallNextEventHandler(callRef, event);
    TCFString after = field.GetEditText();
    CInlineTextFilter* filter = Filter();
    SInt32 maximum = fEditAttachment ? fEditAttachment->GetMaxLength() : -1;
    // The check is made on the text the field has already produced, as insertion may also replace
    // a selection. With a maximum of 8, eight units stay and nine are put back; a maximum of 0 or
    // less sets no limit.
    bool refused = (filter && filter->Monitor(after, RefCon()) != 0) || (maximum > 0 && after.Length() > maximum);
    if (refused) {
        SetEditTextAndSelection(field, before, selection);
        SysBeep(1);
    }
    return status;
}

OSStatus CInlineEditClient::HandleSetFocusPart(EventHandlerCallRef callRef, EventRef event) {
    ControlPartCode part = kControlFocusNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    // The field finishes its own focus change before the stop is asked for.
    CallNextEventHandler(callRef, event);
    if (part == kControlFocusNoPart) StopInlineEdit();
    return noErr;
}

OSStatus CInlineEditClient::HandleCommand(EventHandlerCallRef callRef, EventRef event) {
    HICommand command{};
    OSStatus status =
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    if (status != noErr) return status;
    bool fromEditMenu = (command.attributes & kHICommandFromMenu) && gBartender && command.menu.menuRef &&
                        command.menu.menuRef == gBartender->FindMacMenu(kEditMenuID);
    // fromEditMenu is true only when gBartender is set, which makes the call on it valid here.
    if (fromEditMenu && gBartender->FindCmdNumber(kEditMenuID, short(command.menu.menuItemIndex)) == kPasteCommand &&
        !IsTextClipValid(Filter(), fEditView.GetEditText(), RefCon())) {
        SysBeep(0);
        return noErr;
    }
    status = CallNextEventHandler(callRef, event);
    // Commands such as paste and cut change the text's length, so the field is measured again.
    FitToOptimalSize();
    return status;
}

// Any click in the window while the field is open: on the field it edits,
// anywhere else it commits first and is given again afterwards.
OSStatus CInlineEditClient::HandleGuardClick(EventHandlerCallRef callRef, EventRef event) {
    if (!IsInlineEditing()) return eventNotHandledErr;
    WindowRef window = fEditView.GetOwner();
    HIRect frame = fEditView.Frame();
    // A null destination view means window coordinates, the same ones the event's mouse location
    // uses.
    OSStatus status = HIViewConvertRect(&frame, fEditView.GetSuperview(), nullptr);
    if (status != noErr) return status;
    HIPoint mouse{};
    status = GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr, sizeof mouse, nullptr,
                               &mouse);
    if (status != noErr) return status;
    if (CGRectContainsPoint(frame, mouse)) {
        if (IsWindowCompositing(window)) return CallNextEventHandler(callRef, event);
        Rect bounds;
        GetControlBounds(fEditView, &bounds);
        // Moves the point from window coordinates to those of the control's bounds: with
        // bounds.top 60, the frame's top at 80 and the mouse at 85, v is 65.
        Point local{short(bounds.top + mouse.y - frame.origin.y), short(bounds.left + mouse.x - frame.origin.x)};
        TrackControlSafe(window, fEditView, local);
        return noErr;
    }
    // The click is kept for StopPendingEdit to replay, and noErr below stops the window from
    // acting on it before the text is committed.
    fPendingEvent.Set(event);
    StopInlineEdit();
    return noErr;
}

OSStatus CInlineEditClient::HandleDrawContent(EventHandlerCallRef, EventRef event) {
    WindowRef window = nullptr;
    OSStatus status =
        GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    if (status != noErr) return status;
    Rect whole;
    GetWindowPortBounds(window, &whole);
    // Invalidating everything makes the owner's Update redraw the full content; the field is then
    // drawn last so that it lies on top.
    InvalWindowRect(window, &whole);
    if (CWindow* owner = CWindow::FromMacWindow(window)) owner->Update();
    if (IsInlineEditing()) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window);
        // The owner's drawing may have left another origin or clip behind, and the control needs
        // the plain port to land in its place.
        SetOrigin(0, 0);
        Rect bounds;
        GetPortBounds(GetWindowPort(window), &bounds);
        ClipRect(&bounds);
        Draw1Control(fEditView);
        SetPort(saved);
    }
    return noErr;
}

OSStatus CInlineEditClient::HandleWindowDeactivate(EventHandlerCallRef, EventRef) {
    // Done at once and without alerts, not through SpendTime. The event is then passed on as not
    // handled, so others still learn of the deactivation.
    KillInlineEdit();
    return eventNotHandledErr;
}

// --- Committing

long CInlineEditClient::TryToCommit(bool interactive) {
    if (!IsInlineEditing()) return 0;
    TCFString text = fEditView.GetEditText();
    long result = 0;
    // An empty or unchanged text closes the edit without asking the filter or the client, and the
    // static text stays as it was.
    if (!text.IsEmpty() && text.CompareTo(fStaticView.GetStaticText(), 0) != 0) {
        CInlineTextFilter* filter = Filter();
        // Validate may rewrite text, as the ISO file name filter does with its correction; the
        // client and the static view below receive the rewritten form.
        if (filter) result = filter->Validate(text, RefCon(), interactive);
        if (result == 0) result = CommitInlineEditData(text, RefCon(), interactive);
        if (result == 0) fStaticView.SetStaticText(text);
    }
    if (result == 0) {
        TearDownInlineEdit();
    } else if (interactive) {
        // An alert may have taken the focus and the front place, so both return to the field. A
        // refusal that is not interactive leaves the field open and the decision to the caller.
        WindowRef window = fEditView.GetOwner();
        SetKeyboardFocus(window, fEditView, kControlEditTextPart);
        SelectWindow(window);
    }
    return result;
}

void CInlineEditClient::KillInlineEdit() {
    if (!IsInlineEditing()) return;
    // The edit has to end here, so a refused text is given up with a beep and the old name
    // remains.
    if (TryToCommit(false) != 0) {
        SysBeep(0);
        TearDownInlineEdit();
    }
}

// Commits straight away instead of waiting for SpendTime, as the caller needs the answer now;
// false means the text was refused and the field is still open.
bool CInlineEditClient::AskInlineEditToClose() { return !IsInlineEditing() || TryToCommit(true) == 0; }
