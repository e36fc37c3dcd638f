#include "src/assets/model/KavorMediaAssetMPEG.h"

#include "src/media/analysis/CFileInfo.h"

namespace {

struct Companion {
    const char* suffix;
    OSType formats[2];
};

// Where an elementary video stream finds its sound: a file of the same name
// beside it, in this order.
constexpr Companion kCompanions[] = {{".ac3", {'ac3 ', 0}},
                                     {".m1a", {'m1a ', 'm2a '}},
                                     {".aif", {'pcm ', 0}},
                                     {".aiff", {'pcm ', 0}},
                                     {".sd2", {'SDII', 0}}};

std::unique_ptr<CFileInfo> FindCompanion(const CFileInfo& video) {
    const TFSSpec source = video.GetFSSpec();
    for (const Companion& companion : kCompanions) {
        TFSSpec candidate(source);
        candidate.SetName(source.GetName().RemoveSuffix() + TCFString(companion.suffix));
        if (!candidate.Exists()) continue;
        auto info = std::make_unique<CFileInfo>(candidate);
        if (!info->HasAudio()) continue;
        for (OSType format : companion.formats)
            if (format && info->GetAudioFormat() == format) return info;
    }
    return nullptr;
}

} // namespace

// Without a companion the stream goes on the disc silent.
void KavorMediaAssetMPEG::InitializeWithFileInfo(CFileInfo& info) {
    SetFileInfo(&info);
    if (info.HasVideo() && !info.HasAudio()) {
        std::unique_ptr<CFileInfo> audio = FindCompanion(info);
        SetAudioFileInfo(audio.get());
    }
    UpdatePreview();
}
