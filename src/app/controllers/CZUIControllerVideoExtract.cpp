// Extracting the selected movies of the video disc as DV files, under a
// progress dialog in which each movie has its slice.
#include "src/app/controllers/CZUIControllerVideo.h"

#include "codecs/CAC3DecoderWrapper.h"
#include "src/assets/dv/UVideoExtractor.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/disc/kinds/CDVProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/ui/video/TMediaAssetTable.h"
#include "src/ui/progress/CProgressDLOG.h"

#include "carbon/events/Events.h"

namespace {
constexpr unsigned long kSaveFlags = 196, kFolderFlags = 4261;
constexpr OSType kDVCreator = 'dvc!', kAC3Format = 'ac3 ';
constexpr short kCameraStrings = 8117, kUndecodableSoundItem = 7;
// Sound with more channels than this counts as undecodable in CheckAssetList, even when the
// decoder is present.
constexpr long kMostDecodedChannels = 2;

// Turns a missing list or a row without an asset into a 'nilP' exception, so callers may use the
// result without testing it.
KavorMediaAsset* AssetAt(const KavorMediaAssetList* list, long row) {
    KavorMediaAsset* asset = list ? list->GetNthAsset(row) : nullptr;
    if (!asset) LException::Throw('nilP');
    return asset;
}

// Asks where to write and leaves the answer in target. A cancelled dialog becomes a kSilentErr
// exception: ExtractMovies turns it into a false result, while DoExtractVideo lets it pass to its
// own caller.
void PickFile(TFSSpec& target, const TCFString& name, unsigned long creator, bool chooseFolder) {
    UMessenger::RequestInteraction(true, -2);
    CACurs::StopSpinning();
    const TCFString prompt(UVideoExtractor::kStrings,
                           chooseFolder ? UVideoExtractor::kFolderPromptItem : UVideoExtractor::kSavePromptItem);
    if (!chooseFolder) {
        if (!UNavigation::AskSaveFile(prompt, name, OSType(creator), target, nullptr, long(kSaveFlags)))
            Fail(kSilentErr);
        return;
    }
    TFSSpec folder;
    long folderID = 0;
    if (!UNavigation::AskChooseFolder(folder, folderID, kFolderFlags, &prompt)) Fail(kSilentErr);
    // The folder's volume and ID only give the place; the next call completes target with a name
    // based on the movie's that is not yet taken in that folder.
    target = TFSSpec(folder.GetVolume(), (unsigned long)folderID);
    UVideoExtractor::MakeUniqueTargetFSSpec(target, name);
}

bool OptionKeyHeld() { return (GetCurrentKeyModifiers() & optionKey) != 0; }

// The buttons follow the selection however the extraction ended.
class StAdjustButtons {
public:
    explicit StAdjustButtons(CZUIControllerVideo& controller) : fController(controller) {}
    // Runs on a normal return and also while an exception passes through, so no exit path needs
    // its own call.
    ~StAdjustButtons() { fController.AdjustButtons(); }
    StAdjustButtons(const StAdjustButtons&) = delete;
    StAdjustButtons& operator=(const StAdjustButtons&) = delete;

private:
    // Held by reference, so the controller must outlive this guard.
    CZUIControllerVideo& fController;
};
} // namespace

long GetProgressMeasure(const KavorMediaAsset* asset) {
    // The duration counts 90000 units to the second: a kept range of 450000 units is 5 seconds and
    // gives 5000.
    return long(UVideoExtractor::GetKeptDuration(asset) / 90000 * 1000);
}

Int64 MeasureAssetBytesNeeded(const KavorMediaAssetList* list, const std::vector<long>& rows) {
    // The sum is kept in 64 bits because a few long movies together can pass what 32 bits hold.
    SInt64 bytes = 0;
    for (long row : rows) bytes += UVideoExtractor::MeasureAssetBytesNeeded(AssetAt(list, row)).Value();
    return Int64(bytes);
}

void CheckAssetList(const std::vector<long>& rows, const KavorMediaAssetList* list) {
    for (long row : rows) {
        const KavorMediaAsset* asset = AssetAt(list, row);
        const CFileInfo* video = asset->GetFileInfo();
        const CFileInfo* sound = asset->GetAudioFileInfo();
        // Only a movie with both picture and sound can be refused here; a silent one, or one
        // lacking either file's information, goes on to the next row.
        if (!video || !sound || !video->HasVideo() || !sound->HasAudio()) continue;
        if (sound->GetAudioFormat() != kAC3Format) continue;
        FileMediaInfo info;
        sound->GetMediaInfo(info);
        // Both conditions must hold. Two channels pass when the decoder is available, but six
        // channels stop the extraction even then.
        if (CAC3DecoderWrapper::IsAvailable() && info.audio.channels <= kMostDecodedChannels) continue;
        UMessenger::ParamText(TCFString(), sound->GetFSSpec().GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kCameraStrings, kUndecodableSoundItem);
        // The user has just seen the message, so the error is the silent one and the remaining
        // rows are not looked at.
        Fail(kSilentErr);
    }
}

// Walks the table's selection and keeps the rows whose asset is a movie, in the table's order.
// Found rows are appended without clearing the vector, so a caller wanting just this selection
// passes an empty one.
long CZUIControllerVideo::GetAssetsToExtract(std::vector<long>* rows) const {
    KavorMediaAssetList* list = GetAssetList();
    if (!fTable || !list || !fTable->HaveSelection()) return 0;
    long count = 0;
    // Rows count from 1, which leaves 0 free to mark the end of the selection.
    for (STableIndex row = fTable->GetFirstSelectedIndex(); row != 0; row = fTable->GetNextSelectedIndex(row)) {
        const KavorMediaAsset* asset = list->GetNthAsset(row);
        if (!asset || !asset->IsMovieAsset()) continue;
        ++count;
        if (rows) rows->push_back(row);
    }
    return count;
}

void CZUIControllerVideo::DoExtractVideo() {
    std::vector<long> rows;
    KavorMediaAssetList* list = GetAssetList();
    if (!list || GetAssetsToExtract(&rows) == 0) return;
    // Set up only once there is something to extract; from here on the buttons are adjusted even
    // if a check fails or the user cancels.
    StAdjustButtons adjust(*this);
    // Comes before any question about the destination, so the user does not choose a place for an
    // extraction that cannot start.
    CheckAssetList(rows, list);
    // Read once and kept, so letting go of the key during the dialogs does not change the way the
    // files are named.
    const bool askEach = OptionKeyHeld();
    TFSSpec target;
    // With one destination for all, the room for the sum of the movies is checked at once. With
    // askEach, target stays unset here, and ExtractMovies asks and checks movie by movie.
    if (!askEach) {
        PickFile(target, UVideoExtractor::ExtractedAssetName(AssetAt(list, rows.front())), kDVCreator,
                 rows.size() > 1);
        UVideoExtractor::CheckVolumeFreeSpace(MeasureAssetBytesNeeded(list, rows), &target, target.GetVolume());
    }
    ExtractMovies(*list, rows, target, askEach);
}

bool CZUIControllerVideo::ExtractMovies(KavorMediaAssetList& list, const std::vector<long>& rows, TFSSpec target,
                                        bool askEach) {
    long total = 0;
    for (long row : rows) total += GetProgressMeasure(AssetAt(&list, row));
    CProgressDLOG dialog;
    // The dialog's range is the sum of all movies' measures; a total of 0 becomes 1 so that the
    // range is never empty.
    dialog.OpenForWorker(TCFString(UVideoExtractor::kStrings, UVideoExtractor::kTitleItem), total > 0 ? total : 1);
    // The worker reports to indicator, which passes on to slice, which moves the dialog. Declared
    // in this order, each is destroyed before the one it points to.
    CDVProgressIndicator slice(&dialog, 1, 0, 0);
    CThreadSafeProgressIndicator indicator(&slice);
    try {
        for (size_t i = 0; i < rows.size(); ++i) {
            const KavorMediaAsset* asset = AssetAt(&list, rows[i]);
            const TCFString name = UVideoExtractor::ExtractedAssetName(asset);
            // Each movie gets a part of the bar as long as its measure. With movies of 5 and 3
            // seconds, the first covers 0 to 5000 and the second 5000 to 8000.
            slice.SetSpan(GetProgressMeasure(asset));
            if (askEach) {
                // Too little room asks again for this movie.
                for (;;) {
                    // Stands outside the inner try on purpose: a cancel here leaves the loop and
                    // ends the whole extraction, whereas the silent error of the space check below
                    // only repeats the question.
                    PickFile(target, name, kDVCreator, false);
                    try {
                        UVideoExtractor::CheckVolumeFreeSpace(UVideoExtractor::MeasureAssetBytesNeeded(asset),
                                                              &target, target.GetVolume());
                        break;
                    } catch (const LException& e) {
                        if (e.GetErrorCode() != kSilentErr) throw;
                    }
                }
            } else if (i > 0) {
                // The first movie uses target exactly as the caller passed it. Later ones take
                // their own name beside the previous file, changed if that name is already in use.
                UVideoExtractor::MakeUniqueTargetFSSpec(target, name);
            }
            UVideoExtractor::ExtractAsset(asset, target, &indicator);
            // The base moves on by the span of the movie just finished, so this must happen before
            // the next SetSpan. Progress counts from the base and therefore returns to 0.
            slice.SetBase(slice.GetBase() + slice.GetSpan());
            slice.SetProgress(0);
        }
    } catch (const LException& e) {
        // Only the silent error counts as a cancel; any other one reaches the caller with its code
        // intact.
        if (e.GetErrorCode() != kSilentErr) throw;
        return false;
    }
    return true;
}
