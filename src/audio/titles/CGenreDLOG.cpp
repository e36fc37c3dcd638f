/*
 * Asks for the genre of titles about to be sent, in two pop-ups filled from the service's genre
 * tree. RunGenreDLOG fetches the tree, fills the genre pop-up, preselects the caller's id and runs
 * the modal dialog; a change in the genre pop-up comes back through ProviderChanged and rebuilds
 * the sub-genre menu. Each pop-up has a parallel list of ids, and a menu item is turned into an id
 * by its position, so a menu and its list must be filled together. The genre list has to be filled
 * before an id is selected.
 */
#include "src/audio/titles/CGenreDLOG.h"

#include "src/audio/titles/CDDBBinding.h"
#include "src/audio/titles/UCDDB.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <cstring>
#include <memory>

namespace {
// Item 1 of the genre pop-up stands for no genre, so the meta genres start at item 2: the third
// one in fMetaGenreIDs is item 4.
constexpr short kNoGenreItem = 1;
constexpr short kServerUnreachableItem = 6;

// Meta genre, then the sub-genre offered first when it is chosen.
constexpr const char* cDefaultSubGenreID[][2] = {
    {"1", "190"},   {"28", "32"},   {"18", "22"},   {"38", "39"},   {"40", "46"},   {"55", "60"},   {"70", "71"},
    {"75", "78"},   {"83", "89"},   {"94", "96"},   {"176", "177"}, {"131", "136"}, {"147", "150"}, {"106", "111"},
    {"153", "160"}, {"125", "241"}, {"98", "189"},  {"166", "169"}, {"171", "175"}, {"64", "33"},   {"113", "246"},
    {"180", "191"}, {"213", "214"}, {"220", "221"}, {"222", "271"}, {"", ""},
};

void ShowWindow(CDirector* director, bool show) {
    CWindow* window = director ? director->GetWindow() : nullptr;
    if (!window) return;
    if (show)
        window->Show();
    else
        window->Hide();
}

// These end the dialog without an alert; 0 is not listed because the caller asks only after a
// failure.
bool IsQuiet(CddbStatus status) { return status == 1 || status == -1 || status == CDDBCarbonLib::kCancelled; }
} // namespace

CGenreDLOG::~CGenreDLOG() {
    if (fTree) CddbReleaseObject(fTree);
}

const char* CGenreDLOG::GetDefaultSubGenreID(const char* metaGenreID) {
    if (!metaGenreID) return nullptr;
    // Meta genre "28" gives "32". A meta genre without a row gives null, which FindGenreID turns
    // into 0, so no sub-genre is preselected.
    for (const auto& pair : cDefaultSubGenreID) {
        if (!*pair[0]) break;
        if (std::strcmp(pair[0], metaGenreID) == 0) return pair[1];
    }
    return nullptr;
}

short CGenreDLOG::FindGenreID(const char* id, const std::vector<std::string>& ids) {
    if (!id) return 0;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return short(i + 1);
    return 0;
}

// Both buffers are complete only when 0 is returned: id is written before the name is asked for.
// id must hold kGenreIDSize bytes and name 256, the length byte and up to 255 more.
CddbStatus CGenreDLOG::GetGenreIDAndName(CddbObject genre, char* id, unsigned char* name) {
    const char* text = nullptr;
    CddbStatus status = CddbGenre_GetId(genre, &text);
    if (status != 0) return status;
    std::strncpy(id, text ? text : "", kGenreIDSize - 1);
    // strncpy writes no terminator when the text fills the space.
    id[kGenreIDSize - 1] = 0;
    text = nullptr;
    status = CddbGenre_GetName(genre, &text);
    if (status != 0) return status;
    size_t length = std::min<size_t>(text ? std::strlen(text) : 0, 255);
    name[0] = UInt8(length);
    if (length) std::memcpy(name + 1, text, length);
    return 0;
}

namespace {
TCFString NameText(const unsigned char* name) {
    return TCFString(std::string(reinterpret_cast<const char*>(name + 1), name[0]).c_str(), kCFStringEncodingUTF8);
}
} // namespace

// genreID is changed only after OK and only when the sub-genre item has an id; with an empty
// sub-genre menu the caller's id stays. The dialog owns the tree from the fetch on, so each way
// out releases it.
bool CGenreDLOG::RunGenreDLOG(CProgressDLOG* progress, char* genreID) {
    std::unique_ptr<CGenreDLOG> dialog(new CGenreDLOG);
    dialog->IGenreDLOG(gApplication);
    CddbStatus status = CddbControl_GetGenreTree(UCDDB::GetControl(), 0, &dialog->fTree);
    if (!dialog->fTree) {
        // Stopped by the user: nothing is sent. Otherwise the titles go with
        // the genre they have.
        if (status == CDDBCarbonLib::kCancelled) return false;
        UMessenger::PostMessage(UCDDB::kMessages, kServerUnreachableItem);
        return true;
    }
    status = dialog->GetGenresAndPopulateGenreMenu();
    if (status != 0) {
        if (!IsQuiet(status)) CddbAlert(status);
        return false;
    }
    dialog->SelectGenreID(genreID);
    ShowWindow(progress, false);
    if (dialog->DoModalDialog(kOKCommand) != kOKCommand) return false;
    short item = dialog->fSubGenrePopup->GetValue();
    if (item >= 1 && size_t(item) <= dialog->fSubGenreIDs.size()) {
        std::strncpy(genreID, dialog->fSubGenreIDs[size_t(item) - 1].c_str(), kGenreIDSize - 1);
        genreID[kGenreIDSize - 1] = 0;
    }
    ShowWindow(dialog.get(), false);
    ShowWindow(progress, true);
    return true;
}

void CGenreDLOG::IGenreDLOG(CDirectorOwner* owner) {
    {
        // Needed only while the dialog's items are built, hence the inner block.
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    fGenrePopup = FailNILRes(dynamic_cast<CStdPopupControl*>(FindViewByID(kGenreItem)));
    fSubGenrePopup = FailNILRes(dynamic_cast<CStdPopupControl*>(FindViewByID(kSubGenreItem)));
    // Unlike the pop-ups, the button may be missing; SetOKEnabled copes with null.
    fOKButton = dynamic_cast<CButton*>(FindViewByID(kOKItem));
    DependUpon(fGenrePopup);
    DependUpon(fSubGenrePopup);
    SetOKEnabled(false);
}

void CGenreDLOG::SetOKEnabled(bool enabled) {
    if (fOKButton && fOKButton->GetEnabled() != enabled) {
        fOKButton->SetEnabled(enabled);
        fOKButton->SetWantsClicks(enabled);
        if (enabled)
            fOKButton->Activate();
        else
            fOKButton->Deactivate();
    }
    // With OK dimmed the default command is Cancel, so the default cannot confirm a dialog without
    // a genre.
    if (CDialog* dialog = GetDialog()) dialog->SetDefaultCmd(enabled ? kOKCommand : kCancelCommand);
}

CddbStatus CGenreDLOG::GetGenresAndPopulateGenreMenu() {
    int32_t count = 0;
    CddbStatus status = CddbGenreTree_GetCount(fTree, &count);
    if (status != 0) return status;
    for (int32_t i = 1; i <= count; ++i) {
        CddbObject genre = nullptr;
        status = CddbGenreTree_GetMetaGenre(fTree, i, &genre);
        // A genre that cannot be read is left out of both the menu and the id list, which keeps
        // their positions in step.
        if (status != 0 || !genre) continue;
        char id[kGenreIDSize];
        unsigned char name[256];
        status = GetGenreIDAndName(genre, id, name);
        if (status == 0) {
            fMetaGenreIDs.push_back(id);
            fGenrePopup->AppendMenu(NameText(name), true);
        }
        CddbReleaseObject(genre);
    }
    fGenrePopup->SetMenuMinMax();
    return status;
}

// The old menu and ids go first, so k = 0, the item for no genre, leaves an empty, inactive pop-up
// and counts as success.
CddbStatus CGenreDLOG::GetSubGenresAndPopulateSubGenreMenu(short k) {
    fSubGenreIDs.clear();
    fSubGenrePopup->DeleteAllMenuItems();
    fSubGenrePopup->SetMenuMinMax();
    if (k < 1 || size_t(k) > fMetaGenreIDs.size()) {
        fSubGenrePopup->Deactivate();
        return 0;
    }
    fSubGenrePopup->Activate();
    const std::string& meta = fMetaGenreIDs[size_t(k) - 1];
    CddbObject list = nullptr;
    CddbStatus status = CddbGenreTree_GetSubGenreList(fTree, meta.c_str(), &list);
    if (status == 0 && list) {
        int32_t count = 0;
        CddbGenreList_GetCount(list, &count);
        for (int32_t i = 1; i <= count; ++i) {
            CddbObject genre = nullptr;
            if (CddbGenreList_GetGenre(list, i, &genre) != 0 || !genre) continue;
            char id[kGenreIDSize];
            unsigned char name[256];
            if (GetGenreIDAndName(genre, id, name) == 0) {
                fSubGenreIDs.push_back(id);
                fSubGenrePopup->AppendMenu(NameText(name), true);
            }
            CddbReleaseObject(genre);
        }
        CddbReleaseObject(list);
    }
    fSubGenrePopup->SetMenuMinMax();
    short item = FindGenreID(GetDefaultSubGenreID(meta.c_str()), fSubGenreIDs);
    if (item > 0) fSubGenrePopup->SetCurrentMenuItem(item, false);
    return status;
}

// The genre pop-up shows the id's meta genre, the sub-genre pop-up the id.
void CGenreDLOG::SelectGenreID(const char* id) {
    short item = kNoGenreItem;
    short sub = 0;
    CddbObject genre = nullptr;
    if (id && *id && CddbControl_GetGenreInfo(UCDDB::GetControl(), id, &genre) == 0 && genre) {
        const char* parent = nullptr;
        CddbGenre_GetParent(genre, &parent);
        short b = FindGenreID(parent, fMetaGenreIDs);
        // The parent in place 3 of fMetaGenreIDs is item 4; ChoseGenre takes the 1 off again.
        if (b >= 1) item = short(b + 1);
        CddbReleaseObject(genre);
    } else if (id && *id) {
        // The service gave no genre for the id: the pop-ups stay as they were filled.
        return;
    }
    fGenrePopup->SetCurrentMenuItem(item, false);
    // Fills fSubGenreIDs, which the search in the next line needs.
    ChoseGenre(item);
    if (item > kNoGenreItem && (sub = FindGenreID(id, fSubGenreIDs)) > 0) fSubGenrePopup->SetCurrentMenuItem(sub, false);
}

void CGenreDLOG::ChoseGenre(short item) {
    SetOKEnabled(item >= 2);
    GetSubGenresAndPopulateSubGenreMenu(short(item - 1));
}

void CGenreDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    bool itemChange = reason == CStdPopupControl::kItemChanged || reason == CControl::kValueChanged;
    if (itemChange && provider == fGenrePopup) {
        ChoseGenre(fGenrePopup->GetValue());
        return;
    }
    // The sub-genre is read when the dialog is confirmed, so its change needs no action.
    if (itemChange && provider == fSubGenrePopup) return;
    CDirector::ProviderChanged(provider, reason, info);
}
