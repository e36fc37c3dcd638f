// The dialog in which the user picks one of several discs that the CD-title
// service found for a table of contents (dialog 1023): the artist and title
// of each candidate in a list; OK stays dimmed until a row is chosen.
#pragma once

#include "kits/CDDBCarbonLib.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CArray;
class CButton;
class CProgressDLOG;
class CTitlesTable;

class CFuzzyDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1023;
    enum : long { kOKItem = 1, kHeaderItem = 4, kListItem = 5 };

    CFuzzyDLOG() = default;
    ~CFuzzyDLOG() override;

    // The 1-based number of the candidate the user chose, or -1. A single
    // candidate is taken without asking; the progress dialog is hidden while
    // the user chooses.
    static long RunFuzzyDLOG(CProgressDLOG* progress, CddbObject discs);

    void IFuzzyDLOG(CDirectorOwner* owner);
    // True when the user confirmed a row; choice is then its 1-based number.
    virtual bool DoFuzzyDLOG(CArray& candidates, long* choice);
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    CTitlesTable* GetTable() const { return fTable; }
    CButton* GetOKButton() const { return fOKButton; }

private:
    // One element of the candidate list per disc the service gave.
    static void ListCandidates(CddbObject discs, long count, CArray& candidates);
    void AdjustOK();

    CTitlesTable* fTable = nullptr;
    CButton* fOKButton = nullptr;
};
