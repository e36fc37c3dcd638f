// The dialog in which the user picks the mounted volume that an HFS volume
// content copies or rebuilds, and sets its options: optimise, bootable and a
// file the disc starts when inserted.
#pragma once

#include "src/contents/hfs/tVolumeOptions.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CButton;
class CControl;
class CDropPane;
class CVolList;

class CSelectVolumeDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1002;
    enum : long {
        kOKItem = 1,
        kHeaderItem = 3,
        kOptimizeItem = 4,
        kBootableItem = 5,
        kAutoStartItem = 6,
        kChooseItem = 7,
        kNameItem = 8,
        kListItem = 9,
    };
    enum : long {
        kOKCommand = 100,
        kCancelCommand = 101,
        kDoubleClickCommand = 29000,
        kChooseCommand = 35535,
        kAutoStartCommand = 35536,
    };
    static constexpr short kAutoStartMessages = 234;
    static constexpr unsigned long kChooseFlags = 0x10A5;

    CSelectVolumeDLOG() = default;
    ~CSelectVolumeDLOG() override;

    // Missing items fail with the Resource Manager's error.
    void ISelectVolumeDLOG(CDirectorOwner* owner);
    // True when the user confirmed a usable volume: volume is then the one
    // chosen and options hold the dialog's settings. Cancelled, both stay.
    virtual bool DoSelectVolumeDLOG(tVolumeOptions& options, short& volume);
    virtual void AdjustButtons();
    // Takes a file as the auto-start file, or refuses it (message 234).
    virtual void SetAutoStartSpec(const TFSSpec& file);
    virtual void SelectAutoStartFile();

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoCommand(long command) override;
    void Resume() override;

    CVolList* GetList() const { return fList; }
    CControl* GetOptimizeBox() const { return fOptimize; }
    CControl* GetAutoStartBox() const { return fAutoStart; }
    TCFString GetAutoStartName() const;

private:
    void EnableControl(CControl* control, bool enabled);

    CVolList* fList = nullptr;
    CButton* fOK = nullptr;
    CControl* fOptimize = nullptr;
    CControl* fBootable = nullptr;
    CControl* fAutoStart = nullptr;
    CControl* fName = nullptr;
    CDropPane* fDrop = nullptr;
};
