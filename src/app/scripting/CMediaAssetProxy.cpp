#include "src/app/scripting/CMediaAssetProxy.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetMovie.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CProperty.h"

#include <memory>
#include <string>
#include <vector>

namespace {
// A movie's preview time is told in 1/600 s; the asset keeps 90 kHz ticks.
constexpr SInt64 kTicksPerScriptUnit = 150;

// An empty text is a description too: the user's way to clear it.
TCFString DescriptionText(const AEDesc* data) {
    if (data && data->descriptorType == typeUnicodeText && AEGetDescDataSize(data) == 0) return TCFString();
    return CAppleEventObject::GetDescTCFString(data);
}

// One line a slide: its file's name, or its title when it has no file.
TCFString SlideNames(KavorMediaAsset* asset) {
    auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(asset);
    std::string lines;
    for (long n = 1; show && n <= show->GetNumberOfItems(); ++n) {
        KavorMediaAsset* slide = show->GetNthSlide(n);
        const TCFString name =
            slide->GetFileInfo() ? slide->GetFileInfo()->GetFSSpec().GetDisplayName() : slide->GetAssetDescription(1);
        std::vector<char> buffer(size_t(name.Length()) * 4 + 1);
        name.UTF8(long(buffer.size()), buffer.data());
        lines += std::string(n > 1 ? "\n" : "") + buffer.data();
    }
    return TCFString(lines.c_str(), kCFStringEncodingUTF8);
}

long DescriptionIndex(DescType property) {
    switch (property) {
    case CMediaAssetProxy::kDescription1:
        return 1;
    case CMediaAssetProxy::kDescription2:
        return 2;
    default:
        return 3;
    }
}
} // namespace

CMediaAssetProxy::CMediaAssetProxy(long index, CRiduDORURDoc* document)
    : CAppleEventObject(true), fIndex(index), fDocument(document) {}

KavorMediaAssetList* CMediaAssetProxy::GetAssetList(CRiduDORURDoc* document) {
    auto* disc = document ? dynamic_cast<CVideoDisc*>(document->GetDisc()) : nullptr;
    KavorMediaAssetList* list = disc ? disc->GetAssets() : nullptr;
    if (!list) Fail(paramErr);
    return list;
}

KavorMediaAsset* CMediaAssetProxy::GetAsset() const {
    KavorMediaAsset* asset = GetAssetList(fDocument)->GetNthAsset(fIndex);
    if (!asset) Fail(paramErr);
    return asset;
}

CAppleEventObject* CMediaAssetProxy::GetContainer() {
    return fDocument ? fDocument->GetDiscAE() : nullptr;
}

DescType CMediaAssetProxy::PropertyType(DescType property) {
    switch (property) {
    case kDescription1:
    case kDescription2:
    case kDescription3:
    case kSlideNames:
        return typeUnicodeText;
    case kSlideSeconds:
    case kPreviewTime:
    case kStartTime:
    case kEndTime:
    case kChapterMinutes:
        return typeSInt32;
    default:
        return 0;
    }
}

void CMediaAssetProxy::AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                    DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) {
    if (desiredClass == cProperty) {
        const DescType property = GetProperty(keyData);
        if (const DescType type = PropertyType(property)) {
            GetAsset();
            auto made = std::make_unique<CProperty>(this, property, type);
            made->MakeToken(token);
            made.release();
            return;
        }
    }
    CAppleEventObject::AccessObject(desiredClass, container, containerClass, keyForm, keyData, token, refCon);
}

void CMediaAssetProxy::DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType,
                                              AEDesc* result) {
    KavorMediaAsset* asset = nullptr;
    switch (property) {
    case kDescription1:
    case kDescription2:
    case kDescription3:
        return CreateUnicodeStringDesc(GetAsset()->GetAssetDescription(DescriptionIndex(property)), result);
    case kSlideSeconds: {
        auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(GetAsset());
        return CreateLongDesc(typeSInt32, show ? show->GetSecondsBetweenSlides() : 0, result);
    }
    case kSlideNames:
        return CreateUnicodeStringDesc(SlideNames(GetAsset()), result);
    case kPreviewTime:
        asset = GetAsset();
        return CreateLongDesc(typeSInt32,
                              long(asset->IsMovieAsset() ? asset->GetPreviewTime() / kTicksPerScriptUnit
                                                         : asset->GetPreviewTime()),
                              result);
    case kStartTime:
        return CreateLongDesc(typeSInt32, long(GetAsset()->GetStartTime90000() / kTicksPerScriptUnit), result);
    case kEndTime:
        return CreateLongDesc(typeSInt32, long(GetAsset()->GetEndTime90000() / kTicksPerScriptUnit), result);
    case kChapterMinutes: {
        auto* movie = dynamic_cast<KavorMediaAssetMovie*>(GetAsset());
        return CreateLongDesc(typeSInt32, movie ? movie->GetChapterMinutes() : -1, result);
    }
    default:
        return CAppleEventObject::DoPropertyGetDataEvent(property, requestedType, result);
    }
}

void CMediaAssetProxy::DoPropertySetDataEvent(DescType property, const AEDesc* data) {
    if (fDocument && fDocument->IsWriting()) Fail(paramErr);
    KavorMediaAsset* asset = nullptr;
    switch (property) {
    case kDescription1:
    case kDescription2:
    case kDescription3:
        return GetAsset()->SetAssetDescription(DescriptionIndex(property), DescriptionText(data));
    case kSlideSeconds:
        if (auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(GetAsset())) {
            const long seconds = GetDescLong(data);
            if (seconds < 1) Fail(paramErr);
            show->SetSecondsBetweenSlides(seconds);
        }
        return;
    case kPreviewTime: {
        asset = GetAsset();
        const long value = GetDescLong(data);
        if (value < 0) Fail(paramErr);
        asset->SetPreviewTime(asset->IsMovieAsset() ? SInt64(value) * kTicksPerScriptUnit : SInt64(value));
        return;
    }
    default:
        return CAppleEventObject::DoPropertySetDataEvent(property, data);
    }
}

void CMediaAssetProxy::DoDeleteEvent(CAppleEvent*, AEDesc*) {
    if (fDocument && fDocument->IsWriting()) Fail(paramErr);
    GetAsset();
    GetAssetList(fDocument)->DisposeAsset(fIndex);
}

void CMediaAssetProxy::DoMoveEvent(CAppleEvent* event, AEDesc*) {
    if (fDocument && fDocument->IsWriting()) Fail(paramErr);
    GetAsset();
    SInt32 to = 0;
    event->GetRequiredParamPtr(keyAEInsertHere, typeSInt32, sizeof to, &to);
    KavorMediaAssetList* list = GetAssetList(fDocument);
    if (to < 1 || to > list->GetNumberOfAssets()) Fail(paramErr);
    list->MoveAsset(fIndex, to);
    fIndex = to;
}
