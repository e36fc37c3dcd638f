/*
 * Picks one of three ways to get a pass phrase and brings each to the same result.
 * RunPassphraseQuestion first checks that asking is allowed, then goes to the window when a screen
 * presenter runs, and otherwise to the terminal or the interaction policy. The policy can hand the
 * question on to the window. Terminal and policy loop here until an answer is accepted or asking
 * fails, while in the window the director's Validate does the checking. The caller's outputs are
 * written only on success.
 */
#include "src/ui/passphrase/PassphraseDialogs.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/dialogs/TerminalPassphrase.h"
#include "carbon/gtk/GtkPresenter.h"
#include "carbon/hiview/HIView.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/ULog.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/UTCLIconServices.h"
#include "src/ui/iteminfo/CInfoIconView.h"
#include "src/ui/passphrase/CAuthenticateVerifier.h"
#include "src/ui/passphrase/CNewPassphraseDialog.h"
#include "src/ui/passphrase/CValidatePassphraseDialog.h"
#include "src/ui/passphrase/PassphraseRefusal.h"

#include <memory>
#include <string>

namespace {

constexpr char kNibName[] = "Passphrase";
constexpr long kOKCommand = 100;
constexpr long kInteractionTimeOut = -2;
constexpr long kMaxPromptBytes = 4096;
// The terminal's second question for a new pass phrase.
constexpr short kAgainItem = 55;

// Pass phrases are wiped before their memory is let go.
void Wipe(std::string& text) {
    // Writes through a volatile pointer are not optimised away, though nothing reads the bytes
    // again.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    // Comes last, because the loop takes its length from size().
    text.clear();
}

// The string is built while buffer still exists, so the result does not depend on it.
std::string UTF8Of(const TCFString& text) {
    char buffer[kMaxPromptBytes + 1];
    return text.UTF8(kMaxPromptBytes, buffer);
}

TCFString Text(short item) {
    return TCFString(PassphraseRefusal::kMessages, item);
}

// No verifier means any text passes. Terminal and policy answers come through here; the window's
// are checked by its director.
bool Accepts(const PassphraseQuestion& question, const std::string& typed) {
    return !question.verifier || question.verifier->IsPasswordValid(TCFString(typed.c_str(), kCFStringEncodingUTF8));
}

void Deliver(const std::string& typed, bool keep, const PassphraseQuestion& question, TCFString& passphrase) {
    passphrase = TCFString(typed.c_str(), kCFStringEncodingUTF8);
    // Without remember there is nowhere to put the choice, so keep is dropped.
    if (question.remember) *question.remember = keep;
}

// The terminal offers no keyring: what is typed there is used once.
OSStatus AskOnTerminal(const PassphraseQuestion& question, TCFString& passphrase) {
    if (!TerminalPassphrase::IsAvailable()) return paramErr;
    const std::string prompt = UTF8Of(question.prompt);
    for (;;) {
        std::string typed, again;
        OSStatus status = TerminalPassphrase::Ask(prompt, typed);
        // The second question is asked only for a new pass phrase and only if the first was
        // answered; a failure of either ends the loop below.
        if (status == noErr && question.isNew) status = TerminalPassphrase::Ask(UTF8Of(Text(kAgainItem)), again);
        if (status != noErr) {
            Wipe(typed);
            return status;
        }
        short refusal = 0;
        // A mismatch is tested before the verifier: for a new pass phrase, "abc" and then "abd"
        // gives item 53, and the verifier is not called.
        if (question.isNew && typed != again)
            refusal = PassphraseRefusal::kDifferItem;
        else if (!Accepts(question, typed))
            refusal = PassphraseRefusal::kNotValidItem;
        Wipe(again);
        if (refusal == 0) {
            // With false for keep, a caller that passed remember gets false back.
            Deliver(typed, false, question, passphrase);
            Wipe(typed);
            return noErr;
        }
        Wipe(typed);
        TerminalPassphrase::Tell(UTF8Of(Text(refusal)) + " " + UTF8Of(Text(PassphraseRefusal::kExplanationItem)));
    }
}

// The policy answers as the user would type; a refused answer shows the
// note, as the dialog would, and is asked again.
OSStatus AskThePolicy(const PassphraseQuestion& question, TCFString& passphrase) {
    PassphraseRequest request;
    request.prompt = UTF8Of(question.prompt);
    request.isNew = question.isNew;
    request.offersRemember = question.remember != nullptr;
    for (;;) {
        std::string typed;
        bool keep = false;
        OSStatus status = CurrentInteractionPolicy().AnswerPassphrase(request, typed, keep);
        if (status == noErr && Accepts(question, typed)) {
            Deliver(typed, keep, question, passphrase);
            Wipe(typed);
            return noErr;
        }
        // Wiped ahead of the status test so that a failure and a refusal are both covered.
        Wipe(typed);
        if (status != noErr) return status;
        PassphraseRefusal::Show(PassphraseRefusal::kNotValidItem, nullptr);
    }
}

void ShowIcon(CNibDialog* dialog, OSType signature, IconRef icon) {
    CHIView view = dialog->FindHIViewByID(signature, 0, true);
    ControlButtonContentInfo content{};
    content.contentType = kControlContentIconRef;
    content.u.iconRef = icon;
    view.SetControlButtonContentInfo(content);
    view.Show();
}

// Icon references given to the dialog's views, released after the run.
class StDialogIcons {
public:
    ~StDialogIcons() {
        for (IconRef icon : fIcons)
            if (icon) ReleaseIconRef(icon);
    }
    IconRef Keep(IconRef icon) {
        // Two slots are enough: RunWindow keeps one icon on either branch.
        fIcons[fCount++] = icon;
        return icon;
    }

private:
    IconRef fIcons[2] = {};
    int fCount = 0;
};

OSStatus RunWindow(const PassphraseQuestion& question, TCFString& passphrase) {
    CInfoIconView::Register();
    std::unique_ptr<CNibDialogDirector> director;
    // The director's class decides the check made at OK; isNew also picks the matching window from
    // the nib below.
    if (question.isNew)
        director = std::make_unique<CNewPassphraseDialog>();
    else
        director = std::make_unique<CValidatePassphraseDialog>(question.verifier);
    director->INibDialogDirector(TCFString(kNibName), TCFString(question.isNew ? "NewPassphrase" : "EnterPassphrase"),
                                 gApplication);
    // The dialog becomes a sheet of the top window if there is one, which has to be settled before
    // the modal run.
    if (gDesktop && gDesktop->GetTopWindow()) director->GetWindow()->SetSheetWindowParent(gDesktop->GetTopWindow());
    CNibDialog* dialog = director->GetNibDialog();
    StDialogIcons icons;
    if (question.networkIcon) {
        dialog->FindHIViewByID('Picn', 0, true).Hide();
        ShowIcon(dialog, 'Szvl', icons.Keep(UTCLIconServices::GetDefaultCDIconRef()));
    } else {
        ShowIcon(dialog, 'Picn', icons.Keep(UTCLIconServices::GetDefaultApplicationIconRef()));
        if (!question.isNew) dialog->FindHIViewByID('Szvl', 0, true).Hide();
    }
    dialog->FindHIViewByID('Ppwp', 0, true).SetStaticText(question.prompt);
    CHIView keep = dialog->FindHIViewByID('Pkcn', 0, true);
    if (!question.remember) keep.Hide();
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->SetCancelHIButton('not!', 0);
    CHIView field = dialog->FindHIViewByID('Ppsw', 0, true);
    FailOSErr(SetKeyboardFocus(director->GetWindow()->GetMacWindow(), field, kControlFocusNextPart));
    // Any other command counts as a cancel and leaves passphrase and remember untouched.
    if (director->DoModalDialog(kOKCommand) != kOKCommand) return userCanceledErr;
    if (question.remember) *question.remember = keep.GetValue() != 0;
    passphrase = field.GetEditText();
    // The field gives up the typed text once passphrase has it.
    field.SetEditText(TCFString());
    return noErr;
}

} // namespace

OSStatus RunPassphraseQuestion(const PassphraseQuestion& question, TCFString& passphrase) {
    // Both tests come before any question: logging or a refused interaction gives -50 without
    // asking for a pass phrase.
    if (ULog::IsLogging() || !UMessenger::RequestInteraction(false, kInteractionTimeOut)) return paramErr;
    if (!GtkPresenter::IsRunning()) {
        // Nobody sees the windows: whoever answers for the user types.
        if (CurrentInteractionPolicy().RefusesInteraction()) return AskOnTerminal(question, passphrase);
        OSStatus status = AskThePolicy(question, passphrase);
        // kPassphraseLeftToEvents is the one policy status that does not go back to the caller: it
        // falls through to the window.
        if (status != kPassphraseLeftToEvents) return status;
    }
    return RunWindow(question, passphrase);
}

OSStatus RunAuthenticateDialog(const TCFString& prompt, TCFString& passphrase, bool* remember,
                               CAuthenticateVerifier* verifier, bool networkIcon) {
    // isNew keeps its default of false, which selects the single-entry dialog.
    PassphraseQuestion question;
    question.prompt = prompt;
    question.remember = remember;
    question.verifier = verifier;
    question.networkIcon = networkIcon;
    return RunPassphraseQuestion(question, passphrase);
}
