// The document's side of media assets: assets reported while it cannot take
// them in wait in its to-do list.
#include "src/app/CRiduDORURApp.h"
#include "src/app/MediaAssetTodo.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/ui/writesheets/CProgressSheet.h"

namespace {

constexpr short kVideoDiscType = 18;

bool ApplicationIsOpeningDocuments() {
    auto* application = dynamic_cast<CRiduDORURApp*>(gApplication);
    return application && application->IsOpeningDocuments();
}

} // namespace

void CRiduDORURDoc::MediaAssetDetected(KavorMediaAsset* asset) {
    MediaAssetTodoEntry entry{asset, MediaAssetTodoEntry::kAppeared};
    fMediaAssetTodo->Add(&entry);
    if (IsWriting() || ApplicationIsOpeningDocuments()) return;
    SetDiscType(kVideoDiscType);
    HandleMediaAssetTodos();
}

void CRiduDORURDoc::MediaAssetDisappeared(KavorMediaAsset* asset) {
    // An appearance still waiting is simply forgotten: the asset came and
    // went while nobody could see it, and nothing else holds it.
    MediaAssetTodoEntry appeared{asset, MediaAssetTodoEntry::kAppeared};
    long pending = fMediaAssetTodo->Search(&appeared, CompareMediaAssetTodoEntries);
    if (pending > 0) {
        fMediaAssetTodo->DeleteItem(pending);
        delete asset;
        return;
    }
    MediaAssetTodoEntry gone{asset, MediaAssetTodoEntry::kDisappeared};
    fMediaAssetTodo->Add(&gone);
    if (!IsWriting()) HandleMediaAssetTodos();
}

namespace {

long PositionOf(KavorMediaAssetList& list, KavorMediaAsset* asset) {
    for (long i = 1; i <= list.GetNumberOfAssets(); ++i)
        if (list.GetNthAsset(i) == asset) return i;
    return 0;
}

} // namespace

// Appearances go to the end of the video disc's list; a disappearance takes
// the asset out and deletes it.
void CRiduDORURDoc::HandleMediaAssetTodos() {
    auto* video = dynamic_cast<CVideoDisc*>(GetDiscForType(kVideoDiscType));
    KavorMediaAssetList* list = video ? video->GetAssets() : nullptr;
    if (!list) Fail(paramErr);
    while (fMediaAssetTodo->GetNumItems() > 0) {
        MediaAssetTodoEntry entry{};
        fMediaAssetTodo->GetArrayItem(&entry, 1);
        fMediaAssetTodo->DeleteItem(1);
        long at = PositionOf(*list, entry.asset);
        if (entry.kind == MediaAssetTodoEntry::kAppeared) {
            if (!at) video->InsertAsset(entry.asset, list->GetNumberOfAssets() + 1);
        } else if (at) {
            list->DisposeAsset(at);
        } else {
            delete entry.asset;
        }
    }
}

void CRiduDORURDoc::StartCameraMonitoring() {
    KavorMediaAssetCamera::SetAnnouncers(
        [](KavorMediaAsset* asset) {
            if (gDoc) gDoc->MediaAssetDetected(asset);
        },
        [](KavorMediaAsset* asset) {
            if (gDoc) gDoc->MediaAssetDisappeared(asset);
        });
    KavorMediaAssetCamera::SetProgressMaker(
        [](const TCFString& message, const TCFString& stop) -> std::unique_ptr<CProgressIndicator> {
            auto sheet = std::make_unique<CProgressSheet>();
            sheet->IProgressSheet(nullptr, TCFString("Kavor"), TCFString("ProgressSheet"), true);
            sheet->SetString(message);
            sheet->SetStopButtonText(stop);
            return sheet;
        });
    KavorMediaAssetCamera::StartMonitoring();
}
