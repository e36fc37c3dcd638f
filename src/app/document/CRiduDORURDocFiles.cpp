// Closing the discs and the document, and what the document takes in and
// saves. Opening and saving documents, images, volumes and drops come with
// the document file; until then they are refused with -50.
#include "src/app/document/CRiduDORURDoc.h"

#include "src/app/CKavorPrefs.h"
#include "src/disc/CDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

namespace {

// The question before a changed disc goes: as a sheet on the main window,
// or as an alert; its texts name the document, the action and the disc type.
constexpr short kSaveSheetAlert = 153;
constexpr short kSaveAlert = 152;
constexpr short kSaveItem = 1;
constexpr short kCancelItem = 3;
constexpr short kMenuTexts = 128;
constexpr short kQuittingText = 1;
constexpr short kClosingText = 2;
constexpr short kDiscTypeNames = 132;

// Never-saved discs of these types hold work the user made by hand.
bool AsksWithoutFile(short discType) {
    switch (discType) {
    case 2:
    case 3:
    case 6:
    case 13:
    case 14:
    case 16:
    case 18:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- Whether a disc may go

bool CRiduDORURDoc::GetChanged() {
    if (fChanged) return true;
    return fDisc && fDisc->WasChanged(fFile != nullptr);
}

bool CRiduDORURDoc::CanCloseDisc(short discType) {
    CDisc* disc = GetKeptDisc(discType);
    if (!disc || disc->GetNumTracks() == 0) return true;
    bool hasFile = KeptFile(discType) != nullptr;
    if (!disc->WasChanged(hasFile)) return true;
    return !hasFile && !AsksWithoutFile(discType);
}

bool CRiduDORURDoc::ConfirmClose(bool quitting) {
    if (!fDisc || CanCloseDisc(fDiscType) || saveOption == kSaveNo) return true;
    CKavorPrefs* prefs = Prefs();
    bool anyFile = fFile != nullptr;
    for (CResFile* file : fFiles) anyFile = anyFile || file != nullptr;
    if (prefs && !prefs->GetAlwaysSaveAtQuit() && !anyFile) return true;
    if (!GetChanged()) return true;
    if (fWindow) fWindow->Update();
    short answer = kSaveItem;
    if (saveOption == kSaveAsk && fAskToSave) {
        if (gApplication) gApplication->RequestInteraction(true);
        UMessenger::ParamText(GetName(), TCFString(kMenuTexts, quitting ? kQuittingText : kClosingText),
                              TCFString(kDiscTypeNames, fDiscType), TCFString());
        if (UMessenger::UsingSheets() && fWindow)
            answer = UMessenger::PresentSheetAlert(kSaveSheetAlert, kCancelItem, fWindow->GetMacWindow());
        else
            answer = UMessenger::PresentAlert(kSaveAlert, kCancelItem);
    }
    if (answer == kSaveItem) {
        if (gWatchCursor) SetCursor(*gWatchCursor);
        return DoSave();
    }
    return answer != kCancelItem;
}

bool CRiduDORURDoc::CloseCurrentDisc(bool quitting) {
    if (!ConfirmClose(quitting)) return false;
    if (fFile) fFile->Close();
    return true;
}

// The current disc first, then each other disc that would ask, shown while
// it asks.
bool CRiduDORURDoc::CloseAllDiscs(bool quitting) {
    if (!CloseCurrentDisc(quitting)) return false;
    for (short discType = 1; discType <= kHighestDiscType; ++discType) {
        if (discType == fDiscType || CanCloseDisc(discType)) continue;
        SetDiscType(discType);
        if (gDesktop) gDesktop->UpdateWindows();
        if (!CloseCurrentDisc(quitting)) return false;
    }
    return true;
}

void CRiduDORURDoc::ForgetFile() {
    if (!fFile) return;
    for (CResFile*& file : fFiles)
        if (file == fFile) file = nullptr;
    delete fFile;
    fFile = nullptr;
}

// --- Taking things in; saving

void CRiduDORURDoc::OpenFile(const TFSSpec& /*spec*/) { Fail(paramErr); }

void CRiduDORURDoc::OpenFileFSSpec(const TFSSpec* /*spec*/, long /*more*/) { Fail(paramErr); }

void CRiduDORURDoc::OpenFiles(std::vector<TFSSpec>& /*list*/) { Fail(paramErr); }

void CRiduDORURDoc::OpenVolume(const TFSSpec& /*volume*/) { Fail(paramErr); }

void CRiduDORURDoc::OpenDisc(const TFSSpec& /*file*/) { Fail(paramErr); }

bool CRiduDORURDoc::DoSave() { Fail(paramErr); }

bool CRiduDORURDoc::DoSaveAs(const TFSSpec& /*spec*/) { Fail(paramErr); }

void CRiduDORURDoc::DoRevert() { Fail(paramErr); }

void CRiduDORURDoc::SaveDisc() { Fail(paramErr); }

void CRiduDORURDoc::DoClear() { Fail(paramErr); }

void CRiduDORURDoc::DoClearDisc() { Fail(paramErr); }

void CRiduDORURDoc::SelectDataTracks() { Fail(paramErr); }

void CRiduDORURDoc::CheckForDigitalAudioTracks() { Fail(paramErr); }

void CRiduDORURDoc::RemoveAudioTracks() { Fail(paramErr); }

// Audio tracks arrive through the audio disc's own commands.
void CRiduDORURDoc::AddAudioTracks() {}

void CRiduDORURDoc::AcceptDropData(CDropData* /*data*/) { Fail(paramErr); }

void CRiduDORURDoc::AddVerisaFlavorList(CArray* /*list*/) { Fail(paramErr); }

void CRiduDORURDoc::AddGyreFlavorList(CArray* /*list*/) { Fail(paramErr); }
