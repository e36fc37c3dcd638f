// The sheet that asks for the name of an audio CD the program knows nothing
// about; its button asks the CD-title database instead.
#include "src/audio/titles/CAudioCDTitleDLOG.h"

#include "src/audio/titles/UTitlePool.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"

namespace {
constexpr long kOK = 100;
constexpr UInt32 kAskDatabase = 'dInt';
constexpr OSType kTitleField = 'dTit';
constexpr long kMaxTitle = 128;
} // namespace

CAudioCDTitleDLOG::CAudioCDTitleDLOG(unsigned long discID) : fDiscID(discID) {}

OSStatus CAudioCDTitleDLOG::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    if (command.commandID != kAskDatabase) return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    DoCDDB();
    // Answering noErr marks the command as handled; other commands go to the base class.
    return noErr;
}

void CAudioCDTitleDLOG::DoCDDB() {
    // A lookup that fails leaves the sheet open with its text untouched, so the user can still
    // type a title.
    if (UTitlePool::GetTitlesFromCDDB(fDiscID, nullptr) != 0) return;
    // The field is filled before the OK command because AskForDiscTitle reads the title back from
    // it, just as if it had been typed.
    GetNibDialog()->FindHIViewByID(kTitleField, 0, true).SetEditText(UTitlePool::GetDiscTitle(fDiscID));
    DoCommand(kOK);
}

// A title is not empty and has at most 128 characters.
bool CAudioCDTitleDLOG::Validate() {
    TCFString text = GetNibDialog()->FindHIViewByID(kTitleField, 0, true).GetEditText();
    return !text.IsEmpty() && text.Length() <= kMaxTitle;
}

void UAudioCDTitles::AskForDiscTitle(unsigned long discID) {
    if (!UMessenger::RequestInteraction(true, -2)) return;
    CAudioCDTitleDLOG dialog(discID);
    dialog.INibDialogDirector(TCFString("AudioInfo"), TCFString("DiscName"), gApplication);
    // Without a window to hang from, the dialog gets no sheet parent.
    if (gDesktop && gDesktop->GetTopWindow()) dialog.GetWindow()->SetSheetWindowParent(gDesktop->GetTopWindow());
    CHIView field = dialog.GetNibDialog()->FindHIViewByID(kTitleField, 0, true);
    field.SetEditText(UTitlePool::GetDiscTitle(discID));
    // Any answer but OK leaves before the title is stored or saved here.
    if (dialog.DoModalDialog(kOK) != kOK) return;
    // The field is read while the dialog still exists; it goes out of scope at the end of this
    // function.
    UTitlePool::SetDiscTitle(discID, field.GetEditText());
    UTitlePool::Save();
}
