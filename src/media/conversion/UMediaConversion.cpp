/*
 * Builds the settings of a target from an analysed source, and drives a converter through its
 * passes into one finished file. ConvertFile gives the converter its source, settings, times and
 * folder, prepares it, runs passes 0 and 1 and, except for DV, lets pass 2 write through a data
 * consumer. The result grows under a temporary spec, and replacing the output is the last step,
 * reached only when no pass has thrown. The elementary files are deleted on success and on failure
 * alike, and an exception travels on to the caller after the clean-up.
 */
#include "src/media/conversion/UMediaConversion.h"

#include "codecs/CAC3EncoderWrapper.h"
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CFileInfoSettingsSource.h"
#include "src/media/conversion/CBlankNavPackConverter.h"
#include "src/media/conversion/CNavPackStreamFile.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaConverterDataConsumerFile.h"
#include "src/media/streams/TMediaSettingsDV.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/media/streams/TMediaSettingsSVCD.h"
#include "src/media/streams/TMediaSettingsVCD.h"

#include <cstdio>
#include <memory>

namespace {

constexpr long kDVDSoundRate = 48000;
// Four question marks: no program claims the stream file.
constexpr UInt32 kUnknownCreator = 0x3F3F3F3F;

// Cuts the path at its last slash: /a/b.mpg gives /a.
std::string FolderOf(const TFSSpec& spec) {
    const std::string path = spec.GetPosixPath();
    return path.substr(0, path.rfind('/'));
}

// With the file's Finder information beside it.
void RemoveQuietly(const TFSSpec& spec) {
    // Also called from catch blocks that rethrow: an exception escaping from here would take the
    // place of the one that stopped the conversion.
    try {
        if (spec.Exists()) UFSSpec::Delete(spec, false);
    } catch (...) {
    }
}

} // namespace

TMediaSettingsSystem UMediaConversion::MakePreset(MediaSettingsSystemType system,
                                                  MediaSettingsVideoStandard standard, const TFSSpec& source) {
    CFileInfo info(source);
    CFileInfoSettingsSource described(info);
    CMediaSettingsSource* sound = info.HasAudio() ? &described : nullptr;
    switch (system) {
    case mediaSettingsSystem_VCD: {
        TMediaSettingsSystemVCD preset(standard, &described);
        preset.UpdateAllFromFileInfo(&described, sound, system, false);
        return preset;
    }
    case mediaSettingsSystem_SVCD: {
        TMediaSettingsSystemSVCD preset(standard);
        preset.UpdateAllFromFileInfo(&described, sound, system, false);
        return preset;
    }
    case mediaSettingsSystem_DVD: {
        // AC-3 where the codec is there, LPCM otherwise.
        const MediaSettingsAudioFormat sound =
            CAC3EncoderWrapper::IsAvailable() ? mediaSettingsAudioFormat_AC3 : mediaSettingsAudioFormat_LPCM;
        // Within this case sound is the audio format and hides the pointer of the same name. The
        // update gets null instead of that pointer, so a DVD preset keeps the format chosen here
        // whether or not the source has sound.
        TMediaSettingsSystemDVD preset(standard, sound, kDVDSoundRate, 2);
        preset.UpdateAllFromFileInfo(&described, nullptr, system, false);
        return preset;
    }
    // DV uses only the standard and the rate; the description of the source is not applied to it.
    case mediaSettingsSystem_DV: return TMediaSettingsSystemDV(standard, kDVDSoundRate);
    default: LException::Throw(paramErr);
    }
}

void UMediaConversion::ConvertFile(const TFSSpec& source, const TMediaSettingsSystem& settings,
                                   const TFSSpec& output, CProgressIndicator* progress, const TFSSpec& workFolder,
                                   SInt64 start90000, SInt64 end90000) {
    const bool dvd = settings.systemType == mediaSettingsSystem_DVD;
    std::unique_ptr<CMediaConverter> made =
        dvd ? std::make_unique<CBlankNavPackConverter>() : std::make_unique<CMediaConverter>();
    CMediaConverter& converter = *made;
    converter.SetVideoTFSSpec(&source);
    CFileInfo info(source);
    if (info.HasAudio()) converter.SetAudioTFSSpec(&source);
    converter.SetSettings(settings);
    converter.SetStartTime90000(start90000);
    converter.SetEndTime90000(end90000);
    converter.SetWorkFolder(workFolder.IsValid() ? workFolder : TFSSpec(FolderOf(output).c_str()));
    const TFSSpec partial(CMediaConverter::MakeFileTemporary(output));
    const bool dv = settings.systemType == mediaSettingsSystem_DV;
    // DV must know its file before DoPrepare, because pass 2, which would bring a data consumer,
    // is skipped for it.
    if (dv) converter.SetFSSpecForDV(partial);
    converter.DoPrepare();
    // The times are read after DoPrepare. Each pass reports from the sum of those before it: with
    // times of 10, 60 and 30, the passes start at 0, 10 and 70 of 100. An empty sum becomes 1, so
    // the total is never zero.
    const long total = converter.GetTimeForPass0() + converter.GetTimeForPass1() + converter.GetTimeForPass2();
    if (progress) progress->SetTotalToDo(total > 0 ? total : 1);
    // Filled in only after pass 1 and only for re-encoded streams; entries left unset are passed
    // over by the IsValid tests.
    TFSSpec elementary[2];
    try {
        converter.SetProgressIndicator(progress, 0);
        converter.DoPass0();
        converter.SetProgressIndicator(progress, converter.GetTimeForPass0());
        converter.DoPass1(0, nullptr, false);
        if (converter.GetReEncodeVideo()) elementary[0] = converter.GetPass2VideoSpec();
        if (converter.GetReEncodeAudio() && info.HasAudio()) elementary[1] = converter.GetPass2AudioSpec();
        if (!dv) {
            converter.SetProgressIndicator(progress, converter.GetTimeForPass0() + converter.GetTimeForPass1());
            if (dvd) {
                CNavPackStreamFile consumer(partial, 'MPEG', kUnknownCreator, settings.mux.muxRate);
                converter.SetDataConsumer(&consumer);
                converter.DoPass2(0, nullptr);
                // Reached only when pass 2 has returned normally; after a throw the partial file
                // is deleted instead.
                consumer.Finish();
            } else {
                CMediaConverterDataConsumerFile consumer(partial, 'MPEG', kUnknownCreator, false);
                converter.SetDataConsumer(&consumer);
                converter.DoPass2(0, nullptr);
            }
        }
    } catch (...) {
        converter.Cleanup();
        for (const TFSSpec& spec : elementary)
            if (spec.IsValid()) RemoveQuietly(spec);
        RemoveQuietly(partial);
        throw;
    }
    for (const TFSSpec& spec : elementary)
        if (spec.IsValid()) RemoveQuietly(spec);
    try {
        // An earlier file of this name is removed only here, after all passes, so a conversion
        // that fails before this point does not cost the user the old result.
        RemoveQuietly(output);
        UFSSpec::Rename(partial, output.GetName());
    } catch (...) {
        RemoveQuietly(partial);
        throw;
    }
}
