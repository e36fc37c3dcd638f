// The card of a data disc's file tree: the tree's list with the buttons that
// edit it (a new folder, or a new volume while there is none; Add; Remove;
// the sessions of a multisession disc) and whether aliases are followed.
#pragma once

#include "src/ui/cards/CCard.h"

class CBureaucrat;
class CButton;
class CCheckBox;
class CISOBuilder;
class CISOBuilderPane;
class CScrollPane;

class CISOBuilderCard : public CCard {
public:
    static constexpr short kNewFolderButton = 1035, kNewVolumeButton = 1046, kNewDVDVolumeButton = 1048;
    static constexpr short kAddButton = 1036, kRemoveButton = 1047, kSessionsButton = 1049;
    static constexpr short kAliasBox = 1037;
    // The builder of a UDF disc names this target file system.
    static constexpr short kUDFTargetFileSystem = 2;

    CISOBuilderCard(CView* panel, CISOBuilder* builder, CBureaucrat* supervisor);

    void Show() override;
    void Hide() override {}

    // A tree with a volume shows New Folder, one without shows New Volume.
    void UpdateNewFolderButton();
    // The edits of the tree both volume dialogs pass to the list (Clear and
    // Remove, Add, New Folder); false for any other command.
    bool DoTreeCommand(long command);

    CISOBuilderPane* GetList() const { return fList; }
    CButton* GetNewFolderButton() const { return fNewFolder; }
    CButton* GetNewVolumeButton() const { return fNewVolume; }
    CButton* GetRemoveButton() const { return fRemove; }
    // Null when the builder ignores the sessions already on a disc.
    CButton* GetSessionsButton() const { return fSessions; }
    CCheckBox* GetAliasBox() const { return fAliases; }

private:
    CButton* AddCardButton(short controlID, CBureaucrat* supervisor);

    CISOBuilder* fBuilder;
    unsigned char fShownNaming;
    CISOBuilderPane* fList = nullptr;
    CButton* fNewFolder = nullptr;
    CButton* fNewVolume = nullptr;
    CButton* fAdd = nullptr;
    CButton* fRemove = nullptr;
    CButton* fSessions = nullptr;
    CCheckBox* fAliases = nullptr;
    CScrollPane* fScroller = nullptr;
};
