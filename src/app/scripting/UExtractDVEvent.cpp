/*
 * Carries out the extract event: it turns the script's asset numbers and target into checked rows
 * and a file spec, then has CZUIControllerVideo write the movies. Handle refuses early when there
 * is no document or it is being written, and checks the parameters, the assets and the free space
 * before extraction begins.
 */
#include "src/app/scripting/UExtractDVEvent.h"

#include "base/MacErrors.h"
#include "src/app/controllers/CZUIControllerVideo.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/scripting/CMediaAssetProxy.h"
#include "src/assets/dv/UVideoExtractor.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CAppleEventObject.h"

#include <vector>

namespace {

constexpr OSErr kBusyErr = -11004;

TCFString Text(const char* utf8) { return TCFString(utf8, kCFStringEncodingUTF8); }

std::vector<long> RowsParam(CAppleEvent* event, const KavorMediaAssetList& list) {
    AEDesc desc;
    AEInitializeDesc(&desc);
    event->GetRequiredParamDesc(UExtractDVEvent::kAssetsParam, typeAEList, &desc);
    long count = 0;
    OSErr err = AECountItems(&desc, &count);
    std::vector<long> rows;
    // Apple event lists count from 1. The first error ends the loop; the row pushed on that pass
    // is never used, because the error is thrown once the descriptor is disposed of.
    for (long i = 1; err == noErr && i <= count; ++i) {
        SInt32 row = 0;
        AEKeyword key = 0;
        DescType type = 0;
        Size size = 0;
        err = AEGetNthPtr(&desc, i, typeSInt32, &key, &type, &row, sizeof row, &size);
        rows.push_back(row);
    }
    AEDisposeDesc(&desc);
    if (err) LException::Throw(err);
    if (rows.empty()) LException::Throw(paramErr, Text("Name at least one movie to extract."));
    for (long row : rows) {
        // Asset numbers start at 1, so 0 and negative rows are turned away before the list is
        // asked. Duplicates stay: 2, 2 counts as two movies and therefore needs a folder.
        const KavorMediaAsset* asset = row >= 1 ? list.GetNthAsset(row) : nullptr;
        if (!asset || !asset->IsMovieAsset())
            LException::Throw(paramErr, Text("Item ^0 of the video disc is no movie: only movies are extracted.")
                                            .PlugParams(TCFString::Int(row)));
    }
    return rows;
}

TFSSpec TargetParam(CAppleEvent* event) {
    AEDesc desc;
    AEInitializeDesc(&desc);
    event->GetRequiredParamDesc(keyAEFile, typeWildCard, &desc);
    TFSSpec target;
    const bool ok = CAppleEventObject::GetDescTFSSpec(&desc, target);
    AEDisposeDesc(&desc);
    if (!ok) LException::Throw(errAEWrongDataType);
    return target;
}

} // namespace

void UExtractDVEvent::Handle(CAppleEvent* event) {
    if (!gDoc) Fail(paramErr);
    if (gDoc->IsWriting()) Fail(kBusyErr);
    KavorMediaAssetList* list = CMediaAssetProxy::GetAssetList(gDoc);
    const std::vector<long> rows = RowsParam(event, *list);
    TFSSpec target = TargetParam(event);
    event->FailMoreRequiredParams();
    // RowsParam never returns an empty vector, so front() is valid here.
    const TCFString first = UVideoExtractor::ExtractedAssetName(list->GetNthAsset(rows.front()));
    if (target.Exists() && target.IsFolder()) {
        // Makes the folder's own ID the parent directory, so that the name found next lies inside
        // the folder and not beside it. That name comes from the first movie, even when several
        // are extracted.
        target = TFSSpec(target.GetVolume(), (unsigned long)target.GetNodeID());
        UVideoExtractor::MakeUniqueTargetFSSpec(target, first);
    } else if (rows.size() > 1) {
        LException::Throw(paramErr, Text("Several movies are extracted into a folder: “^0” is no folder.")
                                        .PlugParams(target.GetName()));
    }
    CheckAssetList(rows, list);
    UVideoExtractor::CheckVolumeFreeSpace(MeasureAssetBytesNeeded(list, rows), &target, target.GetVolume());
    // A false result is reported to the script as a cancellation.
    if (!CZUIControllerVideo::ExtractMovies(*list, rows, target, false)) Fail(userCanceledErr);
}
