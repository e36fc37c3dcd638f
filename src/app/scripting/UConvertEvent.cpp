/*
 * Carries out the convert event: it reads the source file, output file, target word and optional
 * PAL flag, then hands them to UMediaConversion. Everything is read and checked before the
 * conversion starts, so a bad event fails without any converting.
 */
#include "src/app/scripting/UConvertEvent.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/media/conversion/UMediaConversion.h"

#include <string>

namespace {

TFSSpec FileParam(CAppleEvent* event, AEKeyword key) {
    AEDesc desc;
    AEInitializeDesc(&desc);
    // The wildcard takes the file in whatever form the script sent it; GetDescTFSSpec then decides
    // whether it can be turned into a file.
    event->GetRequiredParamDesc(key, typeWildCard, &desc);
    TFSSpec spec;
    const bool ok = CAppleEventObject::GetDescTFSSpec(&desc, spec);
    AEDisposeDesc(&desc);
    // Thrown after the descriptor is disposed of, so a wrong type leaves nothing behind.
    if (!ok) LException::Throw(errAEWrongDataType);
    return spec;
}

MediaSettingsSystemType SystemOf(const std::string& word) {
    // The match is exact and case-sensitive: "dvd" is accepted, "DVD" ends in paramErr.
    if (word == "vcd") return mediaSettingsSystem_VCD;
    if (word == "svcd") return mediaSettingsSystem_SVCD;
    if (word == "dvd") return mediaSettingsSystem_DVD;
    if (word == "dv") return mediaSettingsSystem_DV;
    LException::Throw(paramErr, TCFString("The target is vcd, svcd, dvd or dv."));
}

} // namespace

void UConvertEvent::Handle(CAppleEvent* event, AEDesc*) {
    const TFSSpec source = FileParam(event, keyDirectObject);
    const TFSSpec output = FileParam(event, 'CnOu');
    AEDesc word;
    AEInitializeDesc(&word);
    event->GetRequiredParamDesc('CnTo', typeUTF8Text, &word);
    // Descriptor text carries no terminating null, so the string is sized from the byte count:
    // "svcd" gives 4.
    std::string target(size_t(AEGetDescDataSize(&word)), '\0');
    AEGetDescData(&word, target.data(), Size(target.size()));
    AEDisposeDesc(&word);
    // Stays false when the script leaves the parameter out, which selects NTSC.
    Boolean pal = false;
    event->GetOptionalParamPtr('CnPL', typeBoolean, sizeof pal, &pal);
    event->FailMoreRequiredParams();
    if (!source.Exists())
        LException::Throw(fnfErr, TCFString("“^0” cannot be converted: it does not exist.", kCFStringEncodingUTF8)
                                      .PlugParams(source.GetName(), TCFString(), TCFString(), TCFString()));
    const MediaSettingsSystemType system = SystemOf(target);
    const TMediaSettingsSystem settings = UMediaConversion::MakePreset(
        system, pal ? mediaSettingsVideoStandard_PAL : mediaSettingsVideoStandard_NTSC, source);
    UMediaConversion::ConvertFile(source, settings, output, nullptr);
}
