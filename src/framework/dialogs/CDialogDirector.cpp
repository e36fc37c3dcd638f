#include "src/framework/dialogs/CDialogDirector.h"

#include "carbon/hiview/HIView.h"
#include "carbon/menus/Menus.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CEditText.h"

#include <vector>

namespace {

// '????'.
constexpr UInt32 kAnyEventKind = 0x3F3F3F3F;
constexpr UInt32 kHICommandOKID = 'ok  ';
constexpr UInt32 kHICommandCancelID = 'not!';
// The end of the selection that covers a field's whole text when its
// dialog first gives it the focus.
constexpr long kWholeTextEnd = 32676;

} // namespace

// While a command or a modal run is under way, the director knows its watch,
// so that deleting the director tells them; a watch whose director is gone
// is left alone.
class StDeletionWatch {
public:
    StDeletionWatch(CDialogDirector::tDeletionWatch& watch, CDialogDirector::tDeletionWatch*& innermost)
        : fWatch(watch), fInnermost(innermost) {
        fWatch.outer = innermost;
        innermost = &fWatch;
    }
    ~StDeletionWatch() {
        if (!fWatch.deleted) fInnermost = fWatch.outer;
    }
    StDeletionWatch(const StDeletionWatch&) = delete;
    StDeletionWatch& operator=(const StDeletionWatch&) = delete;

private:
    CDialogDirector::tDeletionWatch& fWatch;
    CDialogDirector::tDeletionWatch*& fInnermost;
};

CDialogDirector::~CDialogDirector() {
    for (tDeletionWatch* watch = fWatch; watch; watch = watch->outer) {
        watch->deleted = true;
        watch->endCommand = fEndCommand;
    }
    // A modal run whose director goes cannot give the menus back itself.
    if (fMenusDisabled && gBartender) gBartender->SetMenuBarState(fSavedMenuState);
    // A window that went first took the handler with it.
    if (fUserEventHandler && fWindow) RemoveEventHandler(fUserEventHandler);
}

void CDialogDirector::IDialogDirector(CDirectorOwner* owner) {
    IDirector(owner);
    fEndCommand = 0;
    fDisposePending = false;
    fInModalLoop = false;
    fSavedMenuState = 0;
}

CDialog* CDialogDirector::GetDialog() const {
    return dynamic_cast<CDialog*>(fWindow);
}

// --- Running

long CDialogDirector::DoModalDialog(long defaultCommand) {
    return DoChangeableModalDialog(defaultCommand, false);
}

long CDialogDirector::DoChangeableModalDialog(long defaultCommand, bool changeable) {
    bool changed = fChanged;
    fInModalLoop = true;
    fDisposePending = false;
    if (CDialog* dialog = GetDialog()) dialog->SetDefaultCmd(defaultCommand);
    ShowDialogWindow(true);
    ChooseFirstGopher();
    auto* field = dynamic_cast<CEditText*>(fGopher);
    if (field) field->SelectAll(false);
    if (fWindow && !fWindow->IsNibWindow()) fWindow->Update();
    DisableTheMenus();
    fGopher->BecomeGopher(true);
    if (field) {
        field->SetSelection(0, kWholeTextEnd, false);
        CView::ForceNextPrepare();
    }
    fEndCommand = 0;

    tDeletionWatch watch;
    {
        StDeletionWatch watching(watch, fWatch);
        RunModalLoop(watch);
    }
    if (watch.deleted) return watch.endCommand;
    // Once the run is over, closing the director closes it.
    fInModalLoop = false;
    EnableTheMenus();
    if (fEndCommand == kCancelCommand || !changeable) fChanged = changed;
    return fEndCommand;
}

// A program asked to end or to quit takes no answer from the dialog: it ends as
// cancelled, so that whoever waits for it unwinds.
void CDialogDirector::RunModalLoop(const tDeletionWatch& watch) {
    struct StModalRun {
        StModalRun() { gApplication->ModalRunBegins(); }
        ~StModalRun() { gApplication->ModalRunEnds(); }
    } running;
    while (!watch.deleted && fEndCommand == 0) {
        if (gApplication->EndsModalRuns()) {
            fEndCommand = kCancelCommand;
            break;
        }
        try {
            gApplication->Process1Event();
        } catch (const LException& e) {
            HiliteMenu(0);
            ErrorAlert(e, 0);
        }
    }
}

void CDialogDirector::BeginDialog(long defaultCommand) {
    fInModalLoop = false;
    fDisposePending = false;
    if (CDialog* dialog = GetDialog()) dialog->SetDefaultCmd(defaultCommand);
    ShowDialogWindow(false);
    ChooseFirstGopher();
    if (auto* field = dynamic_cast<CEditText*>(fGopher)) field->SelectAll(true);
    if (IsActive()) fGopher->BecomeGopher(true);
    fEndCommand = 0;
}

// A sheet is shown on its parent before it is brought forward, so that the
// parent gives up its close box to it.
void CDialogDirector::ShowDialogWindow(bool modal) {
    if (!fWindow) return;
    if (fWindow->IsSheet()) {
        fWindow->SetModal(true);
        if (fWindow->IsNibWindow()) {
            fWindow->ShowSheetWindow();
            fWindow->Select();
            TakeKeysFromParent();
            AdvanceKeyboardFocus(fWindow->GetMacWindow());
        } else {
            fWindow->Activate();
            fWindow->ShowSheetWindow();
            fWindow->Select();
        }
    } else if (modal) {
        fWindow->SetModal(true);
        fWindow->Activate();
        fWindow->Select();
    } else {
        fWindow->Select();
    }
}

// The system keeps the parent of a sheet its active window, so no activate
// event ever reaches the sheet: the sheet takes the keys (Return, Escape, the
// gopher) from its parent here, also where bringing it forward left it as it
// was (a sheet over a modal dialog).
void CDialogDirector::TakeKeysFromParent() {
    if (fWindow->PeekActive()) return;
    if (CWindow* parent = fWindow->GetSheetWindowParent()) parent->Deactivate();
    fWindow->Activate();
}

void CDialogDirector::ChooseFirstGopher() {
    if (!fWindow) return;
    tGopherInfo info;
    if (CDialog* dialog = GetDialog()) dialog->FindGophers(&info);
    fGopher = info.first ? static_cast<CBureaucrat*>(info.first) : fWindow;
}

// --- Ending

bool CDialogDirector::Validate() {
    CDialog* dialog = GetDialog();
    return !dialog || dialog->Validate();
}

bool CDialogDirector::EndDialog(long command, bool validate) {
    bool ended = true;
    if (fWindow) {
        if (validate) ended = Validate();
        if (ended) fEndCommand = command;
    }
    if (ended && GetAutoDisposeDialog()) fDisposePending = true;
    return ended;
}

void CDialogDirector::DisableTheMenus() {
    fSavedMenuState = gBartender->SetMenuBarState(0);
    fMenusDisabled = true;
}

void CDialogDirector::EnableTheMenus() {
    if (!fWindow || !fMenusDisabled) return;
    gBartender->SetMenuBarState(fSavedMenuState);
    fMenusDisabled = false;
}

// --- Commands

void CDialogDirector::DoCommand(long command) {
    tDeletionWatch watch;
    {
        StDeletionWatch watching(watch, fWatch);
        HandleCommand(command);
    }
    if (!watch.deleted && fDisposePending) delete this;
}

void CDialogDirector::HandleCommand(long command) {
    if (command == kOKCommand) {
        EndDialog(kOKCommand, true);
    } else if (command == kCancelCommand) {
        EndDialog(kCancelCommand, false);
        EnableTheMenus();
        if (fWindow) {
            if (fWindow->IsSheet()) fWindow->HideSheetWindow();
            fWindow->Hide();
        }
    } else {
        CDirector::DoCommand(command);
    }
}

OSStatus CDialogDirector::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case kHICommandOKID:
        DoCommand(kOKCommand);
        return noErr;
    case kHICommandCancelID:
        DoCommand(kCancelCommand);
        return noErr;
    default:
        return CDirector::ProcessHICommand(command, callRef, event);
    }
}

bool CDialogDirector::Close(bool quitting) {
    if (fWindow && !fWindow->PeekActive()) fWindow->Select();
    if (!EndDialog(kOKCommand, true)) return false;
    if (fInModalLoop) {
        fEndCommand = kCloseCommand;
        return true;
    }
    return CDirector::Close(quitting);
}

// --- The director's own events

EventHandlerRef CDialogDirector::GetUserEventHandler(std::initializer_list<UInt32> kinds) {
    if (fUserEventHandler) return fUserEventHandler;
    if (!fWindow || !fWindow->GetMacWindow()) Fail(kNilObjectErr);
    static EventHandlerUPP proc = NewEventHandlerUPP(&CDialogDirector::UserEventProc);
    std::vector<EventTypeSpec> types{{kUserEventClass, kAnyEventKind}};
    for (UInt32 kind : kinds) types.push_back(EventTypeSpec{kUserEventClass, kind});
    FailOSErr(InstallEventHandler(GetWindowEventTarget(fWindow->GetMacWindow()), proc, ItemCount(types.size()),
                                  types.data(), this, &fUserEventHandler));
    return fUserEventHandler;
}

OSStatus CDialogDirector::UserEventProc(EventHandlerCallRef callRef, EventRef event, void* director) {
    return static_cast<CDialogDirector*>(director)->HandleCarbonUserEvent(callRef, event);
}

OSStatus CDialogDirector::HandleCarbonUserEvent(EventHandlerCallRef callRef, EventRef event) {
    try {
        return HandleUserEventSelf(callRef, event);
    } catch (...) {
        return eventNotHandledErr;
    }
}

OSStatus CDialogDirector::HandleUserEventSelf(EventHandlerCallRef, EventRef) {
    return eventNotHandledErr;
}
