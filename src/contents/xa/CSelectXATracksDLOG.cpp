#include "src/contents/xa/CSelectXATracksDLOG.h"

#include "carbon/processes/Sound.h"
#include "src/contents/bincue/BinTrackInfo.h"
#include "src/contents/bincue/CBinFile.h"
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/xa/CDataXAImage.h"
#include "src/contents/xa/CXATrackList.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "src/framework/views/CScrollPane.h"

#include <algorithm>
#include <cstdint>

const Rect CSelectXATracksDLOG::kSizeLimits{200, 360, 2000, 2000};
Rect CSelectXATracksDLOG::sLastBounds{0, 0, 0, 0};

CSelectXATracksDLOG::~CSelectXATracksDLOG() = default;

void CSelectXATracksDLOG::ISelectXATracksDLOG(CDirectorOwner* owner) {
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    fRemoveButton = FailNILRes(dynamic_cast<CButton*>(FindViewByID(kRemoveItem)));
    fOptionsButton = FailNILRes(dynamic_cast<CButton*>(FindViewByID(kOptionsItem)));
    MakeTrackList();
    PlaceWindow();
}

// The list scrolls inside the frame of item 6, which wears the theme's list
// box border. Its changes reach the director up the chain of supervisors.
void CSelectXATracksDLOG::MakeTrackList() {
    auto* frame = FailNILRes(dynamic_cast<CPane*>(FindViewByID(kFrameItem)));
    CPaneBorderAppearance::SetAppearanceBorder(frame, CPaneBorderAppearance::kListBoxBorder);
    CWindow* window = fWindow;
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(frame, window, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclFrame(true, true);
    fList = new CXATrackList;
    fList->ITrackList(scroller, window, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    fList->FitToEnclosure(true, true);
    scroller->InstallPanorama(fList);
    fList->SetTableHeader(dynamic_cast<CPane*>(FindViewByID(kHeaderItem)));
    fList->SetWantsClicks(true);
    fList->SetCanBeGopher(true);
    fList->SetDblClickCmd(kOptionsCommand);
}

void CSelectXATracksDLOG::PlaceWindow() {
    fWindow->SetSizeRect(&kSizeLimits);
    if (EmptyRect(&sLastBounds)) return;
    fWindow->Move(sLastBounds.left, sLastBounds.top);
    fWindow->ChangeSize(short(sLastBounds.right - sLastBounds.left),
                        short(sLastBounds.bottom - sLastBounds.top));
}

CVoidPtrArray* CSelectXATracksDLOG::Tracks() const {
    return dynamic_cast<CVoidPtrArray*>(fList->GetArray());
}

bool CSelectXATracksDLOG::DoSelectXATracksDLOG(CVoidPtrArray* own, CVoidPtrArray* tracks) {
    fOwnTracks = own;
    fList->SetArray(tracks, false);
    EnableButton(fRemoveButton, false);
    EnableButton(fOptionsButton, false);
    long end = DoModalDialog(kOKCommand);
    if (fWindow->IsVisible()) fWindow->GetBounds(&sLastBounds);
    return end == kOKCommand;
}

void CSelectXATracksDLOG::DoCommand(long command) {
    switch (command) {
    case kAddCommand:
        DoAddTrack();
        break;
    case kRemoveCommand:
        DoRemoveTrack();
        break;
    case kOptionsCommand:
        DoTrackOptions();
        fList->Refresh();
        break;
    default:
        CDLOGDirector::DoCommand(command);
    }
}

void CSelectXATracksDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (fList && provider == fList) {
        switch (reason) {
        case CPaneCatcher::kDropChange:
            DoAcceptDropData(static_cast<CDropData*>(info));
            break;
        case CDraggableArrayPane::kMoveBegins:
            fInSelectionBatch = true;
            break;
        case CDraggableArrayPane::kMoveEnds:
            fInSelectionBatch = false;
            break;
        case CTable::kSelectionChanged:
            if (!fInSelectionBatch) AdjustButtons();
            break;
        default:
            break;
        }
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}

void CSelectXATracksDLOG::DoAcceptDropData(CDropData* data) {
    if (!data || data->flavor != CDropData::kFilesFlavor) return;
    DoAddFSSpecList(data->files, data->position);
}

void CSelectXATracksDLOG::DoAddFSSpecList(std::vector<TFSSpec>& files, long row) {
    CVoidPtrArray* tracks = Tracks();
    if (!tracks) return;
    row = std::clamp(row, 0L, tracks->GetNumItems());
    fList->Prepare();
    fList->DeselectAll(!gInBackground);
    for (const TFSSpec& file : files)
        if (AddFile(file, &row) == kListFull) break;
    if (gInBackground) fList->Refresh();
    AdjustButtons();
}

// A bin image, or the cue sheet of one, gives one track for each of its
// data tracks; its audio tracks are not for an XA track. A track that
// cannot be made ends the file.
CSelectXATracksDLOG::AddResult CSelectXATracksDLOG::AddFile(const TFSSpec& file, long* row) {
    TFSSpec named(file);
    CCueInfo cue;
    if (!CBinFile::IsValidBinOrCueFile(named, cue) || cue.GetNumDataTracks() == 0)
        return AddTrackOf(&file, nullptr, row);
    for (short i = 1; i <= cue.GetNumTracks(); ++i) {
        UInt8 mode = cue.GetTrackMode(i);
        if (mode != kBinModeMode1 && mode != kBinModeMode2) continue;
        AddResult result = AddTrackOf(&named, reinterpret_cast<void*>(std::intptr_t(i)), row);
        if (result != kAdded) return result;
    }
    return kAdded;
}

// The limit holds for every track, also within one bin image, so the list
// never grows past what a disc can hold.
CSelectXATracksDLOG::AddResult CSelectXATracksDLOG::AddTrackOf(const TFSSpec* file, void* number, long* row) {
    CVoidPtrArray* tracks = Tracks();
    if (tracks->GetNumItems() >= kMaxTracks) {
        SysBeep(1);
        return kListFull;
    }
    CTrack* track = CreateTrack(file, number);
    if (!track) return kNotMade;
    tracks->InsertAt(track, *row + 1);
    ++*row;
    return kAdded;
}

void CSelectXATracksDLOG::DoAddTrack() {
    TFSSpec file;
    if (!CDataXAImage::AskChooseAnyFile(file)) return;
    std::vector<TFSSpec> files{file};
    DoAddFSSpecList(files, Tracks() ? Tracks()->GetNumItems() : 0);
    fList->Refresh();
    AdjustButtons();
}

CTrack* CSelectXATracksDLOG::CreateTrack(const TFSSpec* file, void* track) {
    auto* made = new CXATrack(new CDataXAImage);
    try {
        made->GetTrackData()->UseFSSpec(file, track);
    } catch (const LException& e) {
        delete made;
        ErrorAlert(e);
        return nullptr;
    }
    return made;
}

// Rows go from the last so that the earlier rows keep their numbers.
void CSelectXATracksDLOG::DoRemoveTrack() {
    CVoidPtrArray* tracks = Tracks();
    if (!tracks || fList->GetFirstSelection() < 0) return;
    fWindow->Update();
    for (short row = fList->GetLastSelection(); row >= 0; --row) {
        if (!fList->IsSelected(Point{row, 0})) continue;
        void* track = tracks->NthItem(row + 1);
        tracks->DeleteItem(row + 1);
        if (!fOwnTracks || !fOwnTracks->Includes(track)) delete static_cast<CTrack*>(track);
    }
    AdjustButtons();
}

void CSelectXATracksDLOG::DoTrackOptions() {
    short row = fList->GetFirstSelection();
    if (row < 0) return;
    fWindow->Update();
    CTrack* track = fList->TrackAt(row);
    if (auto* image = track ? dynamic_cast<CDataXAImage*>(track->GetTrackData()) : nullptr)
        image->DoBlockSizeDLOG();
}

void CSelectXATracksDLOG::AdjustButtons() {
    bool selection = fList->GetFirstSelection() >= 0;
    EnableButton(fRemoveButton, selection);
    EnableButton(fOptionsButton, selection);
}

// A dimmed button takes no clicks.
void CSelectXATracksDLOG::EnableButton(CButton* button, bool enabled) {
    if (!button || button->GetEnabled() == enabled) return;
    button->SetEnabled(enabled);
    button->SetWantsClicks(enabled);
    if (enabled)
        button->Activate();
    else
        button->Deactivate();
}
