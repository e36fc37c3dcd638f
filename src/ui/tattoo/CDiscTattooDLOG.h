// The dialog in which the user picks the label to tattoo: the pictures of
// the label folder in a pop-up, a preview of the chosen one on the ring of
// the disc's free area, and buttons that make, edit and delete labels in
// the label program, check the disc for its free area, and invert the
// picture. A picture dropped on the preview joins the list.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CButton;
class CCheckBox;
class CDropPane;
class CPicture;
class CStaticTextControl;
class CStdPopupControl;
class TFSSpec;

class CDiscTattooDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1056;
    enum : long {
        kOKItem = 1, kNewItem = 2, kMenuItem = 3, kEditItem = 4, kCheckItem = 5, kDeleteItem = 6, kWellItem = 7,
        kNoteItem = 8, kPictureItem = 9, kUsageItem = 10, kDropItem = 11, kInvertItem = 12,
    };
    enum : long {
        kOKCommand = 100, kCancelCommand = 101, kNewLabelCommand = 25200, kEditLabelCommand = 25201,
        kDeleteLabelCommand = 25202, kCheckDiscCommand = 25203, kInvertCommand = 25204,
    };
    static constexpr short kDefaultPercentUsed = 43;

    // The chosen label (1 or more), or 0 when the user cancelled or chose
    // none.
    static long RunDiscTattooDialog();

    CDiscTattooDLOG();
    ~CDiscTattooDLOG() override;

    void IDiscTattooDLOG(CDirectorOwner* owner);
    // Whether the dialog ended with OK.
    virtual bool DoDiscTattooDLOG();

    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;
    void Activate() override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    void DoNewDiscLabel();
    void DoEditDiscLabel();
    void DoDeleteDiscLabel();
    void DoRefreshLabelPreview();
    void DoCheckDisc();
    void SetCurrentLabel(long label);
    void UpdateMenu(bool rescan, long select);
    void DoSelectLabelFolder();

    long GetCurrentLabel() const { return fCurrentLabel; }
    short GetPercentUsed() const { return fPercentUsed; }
    PicHandle GetPreview() const { return fPreview; }
    CStdPopupControl* GetMenu() const { return fMenu; }

private:
    void DisposePreview();
    void SetItemActive(CButton* button, bool active);
    void ShowUsage();
    void AddDroppedLabel(const TFSSpec& file);

    long fCurrentLabel = -1;
    PicHandle fPreview = nullptr;
    short fPercentUsed = kDefaultPercentUsed;
    bool fCheckAtFirstIdle = false;
    CButton* fOK = nullptr;
    CButton* fEdit = nullptr;
    CButton* fDelete = nullptr;
    CStdPopupControl* fMenu = nullptr;
    CPicture* fWell = nullptr;
    CDropPane* fDrop = nullptr;
    CCheckBox* fInvert = nullptr;
    CStaticTextControl* fUsage = nullptr;
};

// Puts a picture (or nothing) into the preview; the caller keeps it.
void SetImageWellPicture(CPicture* well, PicHandle picture);
