#include "src/assets/model/KavorMediaAssetSinglePicture.h"

#include "src/foundation/files/UFSSpec.h"
#include "src/media/analysis/CFileInfo.h"

void KavorMediaAssetSinglePicture::InitializeWithFileInfo(CFileInfo& info) { SetFileInfo(&info); }

void KavorMediaAssetSinglePicture::UpdatePreview() {
    CFileInfo* info = GetFileInfo();
    if (!info) return;
    CGImageRef picture = info->GetPreview(info->GetPreviewTime());
    CGImageRef held = GetPreview();
    const bool changed = picture != held;
    if (held) CGImageRelease(held);
    if (changed) {
        SetPreview(picture, info->GetPreviewTime());
        AssetChanged();
    }
    if (picture) CGImageRelease(picture);
}

// A Video CD still takes 150 sectors of multiplex payload; a DVD still one
// decoder buffer and a fifth. Pictures also put on the disc as files add
// their length in whole sectors.
SInt64 KavorMediaAssetSinglePicture::GetEstimatedSize(const tAssetSystemEstimate& system) {
    SInt64 size = system.systemType == 1 || system.systemType == 2 ? 150LL * system.payloadBytes
                                                                   : SInt64(system.stdBufferSize) * 12 / 10;
    if (system.addPhotos && GetFileInfo() && system.payloadBytes > 0) {
        const SInt64 length = UFSSpec::GetLength(GetFileInfo()->GetFSSpec(), false).Value();
        size += (length + system.payloadBytes - 1) / system.payloadBytes * system.payloadBytes;
    }
    return size;
}
