// The dialog in which the user chooses the genre and sub-genre of titles
// before they are sent to the CD-title service (dialog 1025), from the
// service's genre tree. OK stays dimmed until a genre is chosen.
#pragma once

#include "kits/CDDBCarbonLib.h"
#include "src/framework/dialogs/CDLOGDirector.h"

#include <string>
#include <vector>

class CButton;
class CProgressDLOG;
class CStdPopupControl;

class CGenreDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1025;
    enum : long { kOKItem = 1, kGenreItem = 3, kSubGenreItem = 5 };
    static constexpr long kGenreIDSize = 256;

    CGenreDLOG() = default;
    // Lets go of the genre tree.
    ~CGenreDLOG() override;

    // genreID (kGenreIDSize bytes, zero-terminated) is the genre the dialog
    // opens with and, once the user confirmed, the sub-genre chosen. False
    // when the user cancelled or the genres could not be listed; true
    // without asking when the service has no genre tree.
    static bool RunGenreDLOG(CProgressDLOG* progress, char* genreID);

    void IGenreDLOG(CDirectorOwner* owner);
    CddbStatus GetGenresAndPopulateGenreMenu();
    // k: the genre pop-up's item - 1, the meta genre's 1-based number.
    CddbStatus GetSubGenresAndPopulateSubGenreMenu(short k);
    void SelectGenreID(const char* id);
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    // The genre's id and its name (a length-prefixed string of at most 255 bytes).
    static CddbStatus GetGenreIDAndName(CddbObject genre, char* id, unsigned char* name);
    // The sub-genre first offered for a meta genre; null when there is none.
    static const char* GetDefaultSubGenreID(const char* metaGenreID);
    // The 1-based position of id in ids; 0 when it is not there or null.
    static short FindGenreID(const char* id, const std::vector<std::string>& ids);

    CStdPopupControl* GetGenrePopup() const { return fGenrePopup; }
    CStdPopupControl* GetSubGenrePopup() const { return fSubGenrePopup; }
    CButton* GetOKButton() const { return fOKButton; }

private:
    void SetOKEnabled(bool enabled);
    // A genre item chosen: OK only for a genre, and its sub-genres listed.
    void ChoseGenre(short item);

    CStdPopupControl* fGenrePopup = nullptr;
    CStdPopupControl* fSubGenrePopup = nullptr;
    CButton* fOKButton = nullptr;
    CddbObject fTree = nullptr;
    std::vector<std::string> fMetaGenreIDs;
    std::vector<std::string> fSubGenreIDs;
};
