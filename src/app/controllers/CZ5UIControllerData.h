// The controller of data discs built from files and folders: it keeps the
// title row's summary and the new-folder buttons in step with the builder's
// tree (an idler watches the builder's change count), chooses the Mac file
// system of the volume (HFS or HFS+, alone or hybrid) and owns the data
// options of the formats drawer (compression, encryption, desktop database,
// HFS standard).
#pragma once

#include "src/app/controllers/CZ5UIController.h"
#include "src/app/controllers/tDataTreeSummary.h"
#include "src/foundation/core/LPeriodical.h"

class CFilesNFoldersDisc;
class CHFSBuilder;
class CISOBuilder;
class CISOBuilderPane;
class CZ5DataPane;

class CZ5UIControllerData : public CZ5UIController, public LPeriodical {
public:
    // Menu commands of the Mac file-system types: kFileSystemCommandBase + type.
    static constexpr long kFileSystemCommandBase = 8202;
    static constexpr long kAddCommand = 25006, kRemoveCommand = 25007, kNewFolderCommand = 25072;
    static constexpr long kTakenCommand = 25073;
    // Texts of the new-item button and command (STR# 8101): a new disc, a
    // new folder, a new DVD disc.
    static constexpr short kDocumentStrings = 8101;
    static constexpr short kNewDiscItem = 8, kNewFolderItem = 10, kNewDVDItem = 9;

    explicit CZ5UIControllerData(CRiduDORURDoc* document, const OSType* buttons = kStealTheseButtonsData,
                                 long count = 4);
    ~CZ5UIControllerData() override;

    // --- The protocol
    CBureaucrat* SwapIn() override;
    void SwapOut(bool destroy) override;
    void DisableUIForWriting() override;
    void RefreshContentsPane() override;
    void UpdateFormatsDrawer() override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    // --- The chain of command
    void Dawdle(long* maxSleep) override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;

    // --- The data disc
    virtual void AdjustButtons();
    // Takes a new summary whenever the builder's tree changed.
    void SpendTime(const EventRecord& event) override;
    // A type from 1 to 4 (CHFSBuilder); nothing without a Mac builder or when
    // the builder already has it.
    virtual void SetFileSystemType(short type);
    // 1 without a Mac builder.
    virtual short GetFileSystemType();
    // The current content pane when it is a data pane, else null.
    virtual CZ5DataPane* GetZ5DataPane() const;
    // The data pane's builder, or null.
    virtual CISOBuilder* GetBuilder() const;
    // The data pane's file list, or null.
    virtual CISOBuilderPane* GetISOBuilderPane() const;
    virtual void UpdateSummary();
    virtual void UpdateNewFolderButton();

    // The document's disc of type 13, made when missing; null when it cannot be.
    CFilesNFoldersDisc* GetDataDisc() const;
    CHFSBuilder* GetHFSBuilder() const;
    const tDataTreeSummary& GetSummary() const { return fSummary; }

    // What the 'HStd' box does to a Mac file-system type: checked moves HFS+
    // to HFS, unchecked HFS to HFS+, keeping Mac-only or hybrid.
    static short HFSStandardType(short type, bool checked) { return short(checked ? type - 2 : type + 2); }

protected:
    // The builder's tree as the idler sums it up: the estimate of its
    // counts, with the exact sector count of the volume.
    void TakeSummary(CISOBuilder* builder);

private:
    // The change count that the summary reflects; -1 forces a new one.
    static constexpr long kUnknownWriteCount = -1;
    static constexpr long kIdleSleep = 30;

    // Whether the file list, when there is one, let its in-place edit close.
    bool CloseInlineEdit();
    void TakeDrawerBox(OSType box);
    void ShowDrawerBox(OSType box, bool checked);

    tDataTreeSummary fSummary;
    long fWriteCount = kUnknownWriteCount;
    bool fSelectionChanging = false;
};
