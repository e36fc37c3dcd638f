// The dialog of a Mac volume made from files and folders: the file-tree card
// in a frame, above a summary of the tree that follows every change of the
// builder.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CCaption;
class CCard;
class CCardFrame;
class CCardTab;
class CISOBuilder;
class CISOBuilderCard;
class CWindow;

class CHFSDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1037;
    static constexpr short kOKItem = 1, kCardTabItem = 2, kCardFrameItem = 3, kItemsCaptionItem = 4,
                           kSizeCaptionItem = 5;
    // The window's title for a DVD volume.
    static constexpr short kTitleStrings = 222, kDVDTitleItem = 26;
    // Where the dialog opens from the owner window's top-left corner.
    static constexpr short kOffsetH = 7, kOffsetV = 4;
    // How much the card's frame grows once the card is in it.
    static constexpr short kFrameGrowth = 16;
    static constexpr long kDawdleTicks = 30;

    CHFSDLOG() = default;
    ~CHFSDLOG() override;

    void IHFSDLOG(CDirectorOwner* owner, CISOBuilder* builder);
    // Runs the dialog beside window; true when it ended with OK or the close
    // box, after the shown card has put its settings into the builder.
    virtual bool DoHFSDLOG(CWindow* window);
    virtual void AdjustButtons();

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;
    // Follows the builder: the summary and the New Folder button.
    void Dawdle(long* maxSleep) override;

    void UpdateNewFolderButton();
    void UpdateSummary();

    CISOBuilderCard* GetTreeCard() const { return fTreeCard; }
    CCaption* GetItemsCaption() const { return fItemsCaption; }
    CCaption* GetSizeCaption() const { return fSizeCaption; }

private:
    void MakeCardViews();
    void CheckBuilderChange();

    CISOBuilder* fBuilder = nullptr;
    bool fTracking = false;
    CWindow* fOwnerWindow = nullptr;
    CCardTab* fCardTab = nullptr;
    CCardFrame* fCardFrame = nullptr;
    CISOBuilderCard* fTreeCard = nullptr;
    // By the card tab's value: the card; then the two captions.
    CCard* fCards[1] = {};
    CCaption* fItemsCaption = nullptr;
    CCaption* fSizeCaption = nullptr;
    tISOTreeInfo fTreeInfo{};
    long fLastWriteCount = -1;
};
