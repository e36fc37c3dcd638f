/*
 * Checks a sound description and copies its format, channels, sample size and rate into the
 * exporter instance. The fields are swapped from big-endian first, and the instance is written
 * only after the last check, so a refused description leaves the earlier settings in force.
 */
#include "quicktime/MovieExport.h"

#include "quicktime/MovieExportInstance.h"
#include "base/MacErrors.h"

namespace {

UInt32 BigEndian32(UInt32 v) { return __builtin_bswap32(v); }
UInt16 BigEndian16(UInt16 v) { return __builtin_bswap16(v); }

} // namespace

OSErr MovieExportSetSampleDescription(ComponentInstance exporter, SampleDescriptionHandle description,
                                      OSType mediaType) {
    if (!exporter || exporter->description.componentType != 'spit') return badComponentInstance;
    if (!description || !*description || mediaType != 'soun') return paramErr;
    const auto* sound = reinterpret_cast<const SoundDescription*>(*description);
    const OSType format = BigEndian32(UInt32(sound->dataFormat));
    const SInt16 channels = SInt16(BigEndian16(UInt16(sound->numChannels)));
    const SInt16 bits = SInt16(BigEndian16(UInt16(sound->sampleSize)));
    // The upper half of the 16.16 rate is the whole number of hertz: 0xAC440000 gives 44100. A
    // fraction is dropped, so a rate below 1 Hz becomes 0 and is refused.
    const UInt32 rate = BigEndian32(sound->sampleRate) >> 16;
    const bool known = (format == 'twos' && bits == 16) || (format == 'fl32' && bits == 32);
    if (!known || channels < 1 || channels > 2 || rate == 0) return paramErr;
    exporter->dataFormat = format;
    exporter->channels = channels;
    exporter->sampleSize = bits;
    exporter->sampleRate = rate;
    return noErr;
}
