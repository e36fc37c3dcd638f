/*
 * Fills a card's panel with the tree's list and its buttons, and passes tree commands on to the
 * list. The builder is shared with the dialog and supplies the state that decides which controls
 * appear. The constructor makes the controls once; afterwards UpdateNewFolderButton has to be
 * called when the tree gains or loses its volume, and Show catches up with a changed naming.
 */
#include "src/ui/volumedialogs/CISOBuilderCard.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/views/CScrollPane.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "src/ui/volumedialogs/CardControls.h"
#include "src/ui/volumedialogs/CardScrollPane.h"
#include "src/ui/volumedialogs/VolumeDialogCommands.h"

namespace {

constexpr short kTabPaneBackground = 3;

} // namespace

CISOBuilderCard::CISOBuilderCard(CView* panel, CISOBuilder* builder, CBureaucrat* supervisor)
    : CCard(panel), fBuilder(builder), fShownNaming(builder->GetNaming()) {
    fScroller = MakeCardScrollPane(panel, supervisor);
    fList = new CISOBuilderPane;
    fList->IISOBuilderPane(fScroller, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC, nullptr, builder);
    InstallCardList(fScroller, fList);

    fNewFolder = AddCardButton(kNewFolderButton, supervisor);
    // Chosen once, at construction; a later change of the target file system doesn't swap the
    // button.
    short volumeButton =
        builder->GetTargetFileSystem() == kUDFTargetFileSystem ? kNewDVDVolumeButton : kNewVolumeButton;
    fNewVolume = AddCardButton(volumeButton, supervisor);
    // Can run only after both buttons exist, since it shows one and hides the other.
    UpdateNewFolderButton();
    fAdd = AddCardButton(kAddButton, supervisor);
    fRemove = AddCardButton(kRemoveButton, supervisor);
    fAliases =
        AddUsableCheckBox(kAliasBox, panel, supervisor, sizFIXEDLEFT, sizFIXEDBOTTOM, kTabPaneBackground);
    fAliases->SetValue(builder->GetResolveAliasOption() != 0 ? 1 : 0);
    UseCardBackground(fAliases, panel);
    // Otherwise fSessions stays null, so callers of GetSessionsButton must check it.
    if (!builder->GetIgnoreExistingSessions()) fSessions = AddCardButton(kSessionsButton, supervisor);
}

CButton* CISOBuilderCard::AddCardButton(short controlID, CBureaucrat* supervisor) {
    CButton* button = AddOneButton(controlID, fPanel, supervisor, sizFIXEDLEFT, sizFIXEDBOTTOM);
    UseSmallSystemFont(button);
    UseCardBackground(button, fPanel);
    return button;
}

void CISOBuilderCard::Show() {
    fList->BecomeGopher(true);
    // The list is told to adjust only when the naming differs from the one last shown; the
    // constructor's value covers the first Show.
    if (fBuilder->GetNaming() == fShownNaming) return;
    fShownNaming = fBuilder->GetNaming();
    fList->AdjustNaming();
}

void CISOBuilderCard::UpdateNewFolderButton() {
    bool hasVolume = fBuilder->GetRoot() != nullptr;
    if (hasVolume) {
        fNewFolder->Show();
        fNewVolume->Hide();
    } else {
        fNewVolume->Show();
        fNewFolder->Hide();
    }
}

bool CISOBuilderCard::DoTreeCommand(long command) {
    switch (command) {
    case kClearCommand:
    case volumedialogs::kRemoveCommand:
        fList->DoClear();
        return true;
    case volumedialogs::kAddCommand:
        fList->DoAddCmd();
        return true;
    case volumedialogs::kNewFolderCommand:
        fList->NewFolder();
        return true;
    default:
        // Tells the caller that the command is still unhandled and should be tried elsewhere.
        return false;
    }
}
