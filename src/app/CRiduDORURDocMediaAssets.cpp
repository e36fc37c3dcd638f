// The document's side of media assets: assets reported while it cannot take
// them in wait in its to-do list.
#include "src/app/CRiduDORURApp.h"
#include "src/app/MediaAssetTodo.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"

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
    // went while nobody could see it.
    MediaAssetTodoEntry appeared{asset, MediaAssetTodoEntry::kAppeared};
    long pending = fMediaAssetTodo->Search(&appeared, CompareMediaAssetTodoEntries);
    if (pending > 0) {
        fMediaAssetTodo->DeleteItem(pending);
        return;
    }
    MediaAssetTodoEntry gone{asset, MediaAssetTodoEntry::kDisappeared};
    fMediaAssetTodo->Add(&gone);
    if (!IsWriting()) HandleMediaAssetTodos();
}

// The video disc and its asset list are not part of this build: the entries
// stay in the list and the request is refused.
void CRiduDORURDoc::HandleMediaAssetTodos() { Fail(paramErr); }
