// The dialog of an ISO 9660 disc: three cards on tabs (the file tree, the
// order of the files' data on the disc, the volume settings) above a summary
// of the tree that follows every change of the builder. From here the user
// also imports the tree of a session already on a disc, or removes it again.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CCaption;
class CCard;
class CISOBuilder;
class CISOBuilderCard;
class CISOLayoutCard;
class CISOSettingsCard;
class CTabsControl;
class CWindow;

class CISODLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1034;
    static constexpr short kOKItem = 1, kItemsCaptionItem = 2, kSizeCaptionItem = 3, kTabsItem = 4;
    static constexpr short kTabsControlID = 1034;
    static constexpr short kRemoveSessionAlert = 525, kDefaultsAlert = 623, kWaitDialog = 7007;
    enum : short { kTreeCard = 0, kLayoutCard = 1, kSettingsCard = 2, kCardCount = 3 };
    // The smallest the window may be made.
    static constexpr short kMinHeight = 310, kMinWidth = 580;
    static constexpr long kDawdleTicks = 30;

    // How the main window's contents are brought up to date after the tree
    // changed: given the director of the window the dialog was opened over.
    // The application sets it; without it the main window is left alone.
    using MainWindowRefresher = void (*)(CDirector* ownerDirector);
    static void SetMainWindowRefresher(MainWindowRefresher refresher);

    CISODLOG() = default;
    ~CISODLOG() override;

    void IISODLOG(CDirectorOwner* owner, CISOBuilder* builder);
    // Runs the dialog over window; true when it ended with OK or the close
    // box, after the shown card has put its settings into the builder.
    virtual bool DoISODLOG(CWindow* window);
    // Brings the summary, the New Folder button and the main window up to
    // date when the builder changed since last seen.
    virtual void CheckISOBuilderChange();
    virtual void AdjustButtons();

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;
    void UpdateMenus() override;

    void UpdateNewFolderButton();
    void UpdateSummary();
    void UpdateMainWindow();
    // False when the tree refers to no earlier session. Asked, a refusal
    // throws the silent failure and nothing changes.
    bool DoRemoveSession(bool ask);
    void DoImportSession();
    void DoSetDefaults();
    void DoPrimaryVolumeDescriptorDLOG();

    CISOBuilder* GetBuilder() const { return fBuilder; }
    CTabsControl* GetTabs() const { return fTabs; }
    short GetShownCard() const { return fShownCard; }
    CISOBuilderCard* GetTreeCard() const { return fTreeCard; }
    CISOLayoutCard* GetLayoutCard() const { return fLayoutCard; }
    CISOSettingsCard* GetSettingsCard() const { return fSettingsCard; }
    CCaption* GetItemsCaption() const { return fItemsCaption; }
    CCaption* GetSizeCaption() const { return fSizeCaption; }

private:
    void MakeCaptions();
    void MakeTabs();
    void ShowCard(short index);
    // A step of an import that could fail leaves the rows in step with the
    // tree.
    void ImportSession(const struct tImportSessionInfo& request);
    UInt32 FindOrMakeImportFolder(const TCFString& name);

    CISOBuilder* fBuilder = nullptr;
    bool fTracking = false;
    CWindow* fOwnerWindow = nullptr;
    CTabsControl* fTabs = nullptr;
    CISOBuilderCard* fTreeCard = nullptr;
    CISOLayoutCard* fLayoutCard = nullptr;
    CISOSettingsCard* fSettingsCard = nullptr;
    CCard* fCards[kCardCount] = {};
    short fShownCard = kTreeCard;
    CCaption* fItemsCaption = nullptr;
    CCaption* fSizeCaption = nullptr;
    tISOTreeInfo fTreeInfo{};
    long fSectors = 0;
    long fLastWriteCount = -1;

    static MainWindowRefresher sRefresher;
};
