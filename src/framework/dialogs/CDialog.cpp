/*
 * Gives a window the keys, focus moves and closing rules of a dialog. Searches for buttons, focus
 * stops and refusing fields all go through MatchView, with a small test function and a struct
 * passed as its data. DoKeyDown leads to DoTab or PressButton; a pane that gains the focus comes
 * back through ProviderChanged to ScrollToPane. Scrolling depends on the panorama and flag that
 * MakePanorama sets, and does nothing before it has run. Close asks Validate first, which moves
 * the focus.
 */
#include "src/framework/dialogs/CDialog.h"

#include "src/foundation/system/UEvents.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/text/CAbstractText.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"

namespace {

constexpr short kItemScrollStep = 10;
constexpr long kScrollPaneID = 'scpn';
constexpr long kPanoramaID = 'pano';
constexpr char kReturnChar = 13;
constexpr char kEnterChar = 3;
constexpr char kTabChar = 9;
constexpr Byte kEscapeKeyCode = 0x35;
// Room kept around a pane scrolled into view.
constexpr long kScrollMargin = 2;

struct tGopherWalk {
    CView* dialog;
    tGopherInfo* info;
};

// Never matches: it only notes each pane that can take the focus.
bool NoteGopher(CView* view, void* data) {
    auto* walk = static_cast<tGopherWalk*>(data);
    // The dialog itself can be the gopher, as Validate makes it, but is no stop for Tab.
    if (view == walk->dialog || !view->CanBeGopher()) return false;
    tGopherInfo* info = walk->info;
    if (!info->first) info->first = view;
    info->last = view;
    // The order of these tests keeps the current view from being its own neighbour: next is tried
    // before passedCurrent is raised, previous after. With panes A, B, C and B current, A becomes
    // previous, B raises the flag and C becomes next. If the current view is not met, previous
    // ends as the last pane and next stays null.
    if (info->passedCurrent && !info->next) info->next = view;
    if (view == info->current) info->passedCurrent = true;
    if (!info->passedCurrent) info->previous = view;
    return false;
}

struct tButtonSearch {
    long command;
};

bool IsButtonOf(CView* view, void* data) {
    auto* button = dynamic_cast<CButton*>(view);
    // Views of other kinds give a null cast and are passed over, which is also what makes the
    // static cast in FindButton valid.
    return button && button->GetClickCmd() == static_cast<tButtonSearch*>(data)->command;
}

bool IsRefusingField(CView* view, void*) {
    auto* field = dynamic_cast<CDialogText*>(view);
    return field && !field->Validate();
}

// The new position along one axis that shows low..high within a span.
long ScrolledTo(long position, long span, long low, long high) {
    // With position 0 and span 100, a pane from 120 to 140 gives 40, so its end just shows; with
    // position 50, one from 30 to 60 gives 30. A range already in view keeps the position.
    if (high >= position + span) return high - span;
    if (low < position) return low;
    return position;
}

} // namespace

CDialog::CDialog() {
    SetDialogBackground(true);
}

void CDialog::INewDialog(Rect* bounds, bool selectNow, short windowDefinition, bool closeBox, CDesktop* desktop,
                         CDirector* director) {
    INewWindow(bounds, selectNow, windowDefinition, false, closeBox, desktop, director);
}

void CDialog::IDialogFromRef(WindowRef macWindow, CDesktop* desktop, CDirector* director) {
    IWindowFromRef(macWindow, false, desktop, director);
}

// --- Panorama

void CDialog::MakePanorama(bool horizontal, bool vertical, bool sizeBox) {
    fScrollsToFocus = horizontal && vertical;
    CScrollPane* scrollPane = nullptr;
    if (horizontal || vertical || sizeBox) {
        scrollPane = new CScrollPane;
        scrollPane->IScrollPane(this, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, horizontal, vertical, sizeBox);
        scrollPane->FitToEnclFrame(true, true);
        scrollPane->SetSteps(kItemScrollStep, kItemScrollStep);
        scrollPane->SetID(kScrollPaneID);
    }
    // The panorama goes into the scroll pane if there is one, otherwise straight into the window;
    // the code below treats both alike.
    CView* enclosure = scrollPane ? static_cast<CView*>(scrollPane) : static_cast<CView*>(this);
    auto* panorama = new CPanorama;
    panorama->IPanorama(enclosure, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    panorama->FitToEnclosure(true, true);
    panorama->SetWantsClicks(true);
    fItemPanorama = panorama;
    if (scrollPane) scrollPane->InstallPanorama(panorama);
    LongRect interior;
    enclosure->GetInterior(&interior);
    // The bounds start at zero and have the interior's size, top and left first: an interior from
    // 4,4 to 204,304 gives 0,0,200,300.
    LongRect bounds{0, 0, interior.bottom - interior.top, interior.right - interior.left};
    panorama->SetBounds(&bounds);
    panorama->SetID(kPanoramaID);
}

bool CDialog::InItemPanorama(const CPane* pane) const {
    if (!fItemPanorama) return false;
    // Starts at the pane's enclosure, so the panorama does not count as lying in itself, and stops
    // at the dialog.
    for (CView* view = pane->GetEnclosure(); view; view = view->GetEnclosure()) {
        if (view == fItemPanorama) return true;
        if (view == this) return false;
    }
    return false;
}

void CDialog::ScrollToPane(CPane* pane) {
    if (!pane || !fScrollsToFocus || !IsActive() || !InItemPanorama(pane)) return;
    LongRect frame;
    pane->GetFrame(&frame);
    Rect inWindow;
    // Pane and panorama have frame coordinates of their own, so the rectangle passes through
    // window coordinates. The border is added there, before the change to the panorama's.
    pane->FrameToWindR(&frame, &inWindow);
    if (CPaneBorder* border = pane->GetBorder()) border->CalcBorderRect(&inWindow);
    LongRect r;
    fItemPanorama->WindToFrameR(&inWindow, &r);
    r.top -= kScrollMargin;
    r.left -= kScrollMargin;
    r.bottom += kScrollMargin;
    r.right += kScrollMargin;

    short hSpan = 0;
    short vSpan = 0;
    fItemPanorama->GetFrameSpan(&hSpan, &vSpan);
    LongPt position;
    fItemPanorama->GetPosition(&position);
    // Each axis is worked out alone, so a pane hidden only below moves the view only vertically.
    LongPt wanted{SInt32(ScrolledTo(position.v, vSpan, r.top, r.bottom)),
                  SInt32(ScrolledTo(position.h, hSpan, r.left, r.right))};
    if (wanted.v != position.v || wanted.h != position.h) fItemPanorama->ScrollTo(&wanted, true);
}

// --- Buttons

CButton* CDialog::FindButton(long command) {
    tButtonSearch search{command};
    return static_cast<CButton*>(MatchView(&IsButtonOf, &search));
}

void CDialog::SetCmdEnable(long command, bool enable) {
    CButton* button = FindButton(command);
    if (!button) return;
    if (IsActive()) {
        if (enable)
            button->Activate();
        else
            button->Deactivate();
    } else {
        button->PokeActive(enable);
    }
}

void CDialog::SetDefaultCmd(long command) {
    if (command == 0) return;
    if (CButton* button = FindButton(command)) SetDefaultButton(button);
}

void CDialog::SetDefaultButton(CButton* button) {
    // Returning early spares a button that is already the default from being switched off and on
    // again.
    if (button == fDefaultButton) return;
    if (fDefaultButton) fDefaultButton->SetDefault(false);
    if (button) button->SetDefault(true);
    fDefaultButton = button;
}

void CDialog::PressButton(CButton* button) {
    if (button) button->SimulateClick();
}

// --- Keys and focus

void CDialog::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    // Return or Enter is used up even without a default button: PressButton ignores null and the
    // key goes no further.
    if (theChar == kReturnChar || theChar == kEnterChar) {
        PressButton(fDefaultButton);
    } else if (theChar == kTabChar) {
        // A null event counts as an unshifted Tab and moves forward.
        DoTab(!(event && (event->modifiers & shiftKey)));
    } else if (keyCode == kEscapeKeyCode || (event && UEvents::IsCancelEvent(event))) {
        PressButton(FindButton(kCancelCommand));
    } else {
        CWindow::DoKeyDown(theChar, keyCode, event);
    }
}

void CDialog::FindGophers(tGopherInfo* info) {
    // Everything but current is reset, so one tGopherInfo can serve again; the caller sets current
    // beforehand.
    info->passedCurrent = false;
    info->first = info->last = info->next = info->previous = nullptr;
    tGopherWalk walk{this, info};
    MatchView(&NoteGopher, &walk);
    // Wraps at the ends, and also covers a current view that is no stop: Tab then goes to the
    // first pane and Shift-Tab to the last. With no stops at all both stay null.
    if (!info->next) info->next = info->first;
    if (!info->previous) info->previous = info->last;
}

void CDialog::DoTab(bool forward) {
    tGopherInfo info;
    // Null when the gopher is not a view, which FindGophers treats as having no current pane.
    info.current = dynamic_cast<CView*>(gGopher);
    FindGophers(&info);
    CView* target = forward ? info.next : info.previous;
    if (!target) return;
    // When the only stop already has the focus, it is not asked to take it again; its text is just
    // selected anew.
    if (target != gGopher && !target->BecomeGopher(true)) return;
    if (auto* text = dynamic_cast<CAbstractText*>(target)) text->SelectAll(true);
}

void CDialog::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (reason == kBecameGopher)
        if (auto* pane = dynamic_cast<CPane*>(provider)) ScrollToPane(pane);
    CWindow::ProviderChanged(provider, reason, info);
}

// --- Ending

bool CDialog::Validate() {
    // Making the dialog the gopher forces the field being edited to give up the focus, and its
    // refusal ends the check. After success the dialog keeps the focus; it is not handed back to
    // the field.
    if (!BecomeGopher(true)) return false;
    auto* field = static_cast<CDialogText*>(MatchView(&IsRefusingField, nullptr));
    if (!field) return true;
    field->SelectAll(true);
    // The focus went to the dialog above, so the refusing field has to take it back for the user
    // to correct the text.
    field->BecomeGopher(true);
    return false;
}

void CDialog::Close() {
    // A refusal leaves the window open and tells the caller nothing, so code that closes a dialog
    // must not assume it is gone.
    if (Validate()) CWindow::Close();
}
