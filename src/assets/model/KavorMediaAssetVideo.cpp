/*
 * Attaches the source file first, because UpdatePreview reads from it.
 */
#include "src/assets/model/KavorMediaAssetVideo.h"

#include "src/media/analysis/CFileInfo.h"

void KavorMediaAssetVideo::InitializeWithFileInfo(CFileInfo& info) {
    SetFileInfo(&info);
    UpdatePreview();
}
