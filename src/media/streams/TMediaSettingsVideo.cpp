/*
 * Sets up the default video record, copies and compares it, adapts it to a source and turns it
 * into bytes and back. For a DVD, UpdateFromFileInfo classifies the source's picture size and then
 * either replaces the whole record through BecomeSmallVideo or changes fields in place through
 * AdaptToMPEG2. SaveRecord and LoadRecord share fixed offsets, which must change together.
 */
#include "src/media/streams/TMediaSettingsVideo.h"

#include "src/media/streams/CMediaSettingsSource.h"
#include "src/media/streams/TMediaSettingsDVD.h"

#include <initializer_list>
#include <tuple>

namespace {

enum SourceClass { kUnclassified, kMPEG1NTSC, kMPEG1PAL, kMPEG2NTSC, kMPEG2PAL };

bool OneOf(long value, std::initializer_list<long> values) {
    for (long v : values)
        if (value == v) return true;
    return false;
}

// The height picks the row and the width must then match exactly, so 720 × 480 is MPEG-2 NTSC but
// 720 × 486 is unclassified.
SourceClass Classify(long w, long h) {
    if (h == 480 && OneOf(w, {352, 640, 704, 720})) return kMPEG2NTSC;
    if (h == 576 && OneOf(w, {352, 704, 720, 768})) return kMPEG2PAL;
    if (h == 240 && OneOf(w, {352, 320})) return kMPEG1NTSC;
    if (h == 288 && OneOf(w, {352, 384})) return kMPEG1PAL;
    return kUnclassified;
}

void Put(unsigned char* at, SInt32 value, int bytes) {
    // Starts with the lowest byte at the end, so 352 in four bytes becomes 00 00 01 60.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        at[i] = static_cast<unsigned char>(value & 0xFF);
}

SInt32 Get(const unsigned char* at, int bytes) {
    UInt32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    // Keeps the sign of a two-byte value: FF FE reads as -2.
    if (bytes == 2) return SInt16(value);
    return SInt32(value);
}

} // namespace

// The defaults describe an NTSC Video CD picture with its format still unset. 0xE0 is the first of
// the MPEG video stream numbers.
TMediaSettingsVideo::TMediaSettingsVideo()
    : TMediaSettings(mediaSettingsType_Video), format(mediaSettingsVideoFormat_Unset), width(352), height(240),
      frameRate(29970), bitRate(1151600), standard(mediaSettingsVideoStandard_NTSC), gopLength(15),
      anchorDistance(3), stdBufferSize(47104), vbvBufferSize(40960), quality(50), fieldOrder(1), encoderOption1(1),
      encoderOption2(0), encoderOption3(1), encoderOption4(0), encoderOption5(0), wideScreen(0), streamID(0xE0) {}

TMediaSettingsVideo& TMediaSettingsVideo::operator=(const TMediaSettingsVideo& o) {
    // Pairs fields by position, so both lists of each tie must keep the same order.
    std::tie(format, width, height, frameRate, bitRate, standard, gopLength, anchorDistance, stdBufferSize,
             vbvBufferSize, quality, fieldOrder) =
        std::tie(o.format, o.width, o.height, o.frameRate, o.bitRate, o.standard, o.gopLength, o.anchorDistance,
                 o.stdBufferSize, o.vbvBufferSize, o.quality, o.fieldOrder);
    std::tie(encoderOption1, encoderOption2, encoderOption3, encoderOption4, encoderOption5, wideScreen, streamID) =
        std::tie(o.encoderOption1, o.encoderOption2, o.encoderOption3, o.encoderOption4, o.encoderOption5,
                 o.wideScreen, o.streamID);
    return *this;
}

// wideScreen counts here although it is not saved, so a wide-screen record loaded into a new
// object differs from the one that was saved.
bool TMediaSettingsVideo::operator==(const TMediaSettingsVideo& o) const {
    return std::tie(format, width, height, frameRate, bitRate, standard, gopLength, anchorDistance, stdBufferSize,
                    vbvBufferSize, quality, fieldOrder, encoderOption1, encoderOption2, encoderOption3,
                    encoderOption4, encoderOption5, wideScreen, streamID) ==
           std::tie(o.format, o.width, o.height, o.frameRate, o.bitRate, o.standard, o.gopLength, o.anchorDistance,
                    o.stdBufferSize, o.vbvBufferSize, o.quality, o.fieldOrder, o.encoderOption1, o.encoderOption2,
                    o.encoderOption3, o.encoderOption4, o.encoderOption5, o.wideScreen, o.streamID);
}

// Only a DVD takes its video from what the source is; the other discs have
// fixed formats.
void TMediaSettingsVideo::UpdateFromFileInfo(CMediaSettingsSource* source, MediaSettingsSystemType system,
                                             bool keepFieldOrder) {
    if (system != mediaSettingsSystem_DVD || !source || !source->HasVideo()) return;
    bool fieldFlag = true;
    // The source is asked for its flag only if the caller lets the order change and the source is
    // DV; a failed query leaves fieldOrder alone. The result lasts through AdaptToMPEG2, which
    // does not touch it, whereas BecomeSmallVideo replaces it with the preset's value.
    if (!keepFieldOrder && source->IsDV() && source->GetDVFieldFlag(fieldFlag)) fieldOrder = fieldFlag ? 0 : 1;
    long w = 0, h = 0;
    source->GetVideoSize(w, h);
    switch (Classify(w, h)) {
    case kMPEG1NTSC:
    case kMPEG1PAL:
        BecomeSmallVideo();
        break;
    case kMPEG2NTSC:
        AdaptToMPEG2(source, w, h, mediaSettingsVideoStandard_NTSC);
        break;
    case kMPEG2PAL:
        AdaptToMPEG2(source, w, h, mediaSettingsVideoStandard_PAL);
        break;
    case kUnclassified:
        // Unlisted sizes up to 384 × 240, such as 160 × 120, count as small. A larger one, such as
        // 1920 × 1080, leaves the record's format and size as they were.
        if (w <= 384 && h <= 240) BecomeSmallVideo();
        break;
    }
}

// A DVD's title sets take neither MPEG-1 video nor a second TV standard, so a
// small picture becomes MPEG-2 at the half width and half height of the
// standard the record already has (the disc's).
void TMediaSettingsVideo::BecomeSmallVideo() {
    // Quality and standard must be read before the assignment below, which overwrites every field.
    const SInt32 keptQuality = quality;
    const bool pal = standard == mediaSettingsVideoStandard_PAL;
    *this = TMediaSettingsVideoDVD(pal ? mediaSettingsVideoStandard_PAL : mediaSettingsVideoStandard_NTSC);
    width = 352;
    height = pal ? 288 : 240;
    quality = keptQuality;
    // Replaces the preset's 8000000, so it has to come after the assignment.
    bitRate = kSmallDVDVideoRate;
}

// Picture sizes a DVD does not know become its full width (its half width
// below 480 lines).
void TMediaSettingsVideo::AdaptToMPEG2(CMediaSettingsSource* source, long w, long h,
                                       MediaSettingsVideoStandard videoStandard) {
    // Bit rate, GOP length, quality and encoder options are not touched and stay as the record had
    // them.
    format = mediaSettingsVideoFormat_MPEG2;
    standard = videoStandard;
    width = SInt32(w);
    height = SInt32(h);
    // Classify also lets through 640 × 480 and 768 × 576; both become 720 wide and keep their
    // height.
    if (!OneOf(w, {352, 704, 720})) width = h >= 480 ? 720 : 352;
    frameRate = videoStandard == mediaSettingsVideoStandard_PAL ? 25000 : 29970;
    wideScreen = source->IsWideScreen() ? 1 : 0;
    // The DVD preset's buffer sizes, needed because the record may still hold the smaller MPEG-1
    // defaults.
    stdBufferSize = 237568;
    vbvBufferSize = 229376;
}

// The offsets leave no gaps: two fields of 2 bytes, ten of 4 and six of 1 make 50.
void TMediaSettingsVideo::SaveRecord(unsigned char (&r)[kRecordSize]) const {
    Put(r + 0, format, 2);
    Put(r + 2, width, 4);
    Put(r + 6, height, 4);
    Put(r + 10, frameRate, 4);
    Put(r + 14, bitRate, 4);
    Put(r + 18, standard, 2);
    Put(r + 20, gopLength, 4);
    Put(r + 24, anchorDistance, 4);
    Put(r + 28, stdBufferSize, 4);
    Put(r + 32, vbvBufferSize, 4);
    Put(r + 36, quality, 4);
    Put(r + 40, fieldOrder, 4);
    r[44] = encoderOption1;
    r[45] = encoderOption2;
    r[46] = encoderOption3;
    r[47] = encoderOption4;
    r[48] = encoderOption5;
    r[49] = streamID;
}

// Reads each field at the offset and width SaveRecord used. wideScreen keeps whatever value the
// object already had.
void TMediaSettingsVideo::LoadRecord(const unsigned char (&r)[kRecordSize]) {
    format = Get(r + 0, 2);
    width = Get(r + 2, 4);
    height = Get(r + 6, 4);
    frameRate = Get(r + 10, 4);
    bitRate = Get(r + 14, 4);
    standard = Get(r + 18, 2);
    gopLength = Get(r + 20, 4);
    anchorDistance = Get(r + 24, 4);
    stdBufferSize = Get(r + 28, 4);
    vbvBufferSize = Get(r + 32, 4);
    quality = Get(r + 36, 4);
    fieldOrder = Get(r + 40, 4);
    encoderOption1 = r[44];
    encoderOption2 = r[45];
    encoderOption3 = r[46];
    encoderOption4 = r[47];
    encoderOption5 = r[48];
    streamID = r[49];
}
