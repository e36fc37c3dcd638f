/*
 * Builds the sample description for MPEG media and reads it back: a 16-byte description header, a
 * 12-byte container header of zeros, then the root atom 'sean' holding the record atoms. Going
 * out, records are serialized field by field, wrapped in atoms and copied into one handle; coming
 * in, the handle is checked, the root's children are walked and each body goes to the matching
 * parser. Writer and parser agree only through fixed offsets, so a layout change has to be made in
 * both, along with the record size constants.
 */
#include "src/media/analysis/MPEGSampleDescription.h"

#include "base/Endian.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr long kHeaderSize = 16, kContainerHeader = 12, kAtomHeader = 20;

class Bytes {
public:
    // Keeps the low 8 bits, which lets the wider writers pass shifted values unmasked: U16(0x1234)
    // appends 0x12, then 0x34.
    void U8(UInt32 v) { fData.push_back(UInt8(v)); }
    void U16(UInt32 v) { U8(v >> 8), U8(v); }
    void U32(UInt32 v) { U16(v >> 16), U16(v); }
    void U64(UInt64 v) { U32(UInt32(v >> 32)), U32(UInt32(v)); }
    void Append(const std::vector<UInt8>& more) { fData.insert(fData.end(), more.begin(), more.end()); }
    std::vector<UInt8> fData;
};

std::vector<UInt8> VideoBytes(const MPEGVideoRecord& r) {
    Bytes b;
    b.U64(UInt64(r.start)), b.U64(UInt64(r.end)), b.U64(UInt64(r.start2));
    b.U32(r.flags), b.U32(r.bytesPerSecond);
    // The float's bit pattern is stored, so 3.0f is written as 0x40400000 and ParseVideo recovers
    // it exactly.
    for (float f : r.constants) b.U32(std::bit_cast<UInt32>(f));
    b.U32(r.vbvBufferSize), b.U32(r.bitRateField), b.U32(UInt32(r.width)), b.U32(UInt32(r.height));
    // The zero byte fills the word, which puts pelAspectRatio at offset 68 where ParseVideo reads
    // it; the one after chromaFormat brings the record to 80 bytes.
    b.U8(r.aspectCode), b.U8(r.frameRateCode), b.U8(r.constrained), b.U8(0);
    b.U32(UInt32(r.pelAspectRatio)), b.U32(UInt32(r.frameRate));
    b.U8(r.marker), b.U8(r.progressive), b.U8(r.chromaFormat), b.U8(0);
    return b.fData;
}

std::vector<UInt8> AudioBytes(const MPEGAudioRecord& r) {
    Bytes b;
    b.U64(UInt64(r.start)), b.U64(UInt64(r.end));
    b.U32(r.flags), b.U32(r.bytesPerSecond), b.U16(r.channels), b.U16(r.samplesPerFrame), b.U32(r.sampleRate);
    return b.fData;
}

std::vector<UInt8> TimeBytes(const MPEGTimeRecord& r) {
    Bytes b;
    // The zero word takes offsets 16 to 19, which ParseTime skips, reading rate at 20.
    b.U64(UInt64(r.start)), b.U64(UInt64(r.end)), b.U32(0), b.U32(r.rate);
    return b.fData;
}

// The stored size counts the 20-byte header too, so an 80-byte video record gives a 'genl' atom of
// 100 bytes inside an 'm12v' atom of 120. The caller must pass a children count that matches the
// atoms in body.
std::vector<UInt8> Atom(OSType type, UInt32 id, UInt16 children, const std::vector<UInt8>& body) {
    Bytes b;
    b.U32(UInt32(kAtomHeader + body.size())), b.U32(type), b.U32(id), b.U16(0), b.U16(children), b.U32(0);
    b.Append(body);
    return b.fData;
}

// Reads fixed offsets with no length check of its own; p must point at kMPEGVideoRecordSize bytes
// or more, which GeneralChild establishes.
MPEGVideoRecord ParseVideo(const UInt8* p) {
    MPEGVideoRecord r;
    r.start = SInt64(ReadBE64(p)), r.end = SInt64(ReadBE64(p + 8)), r.start2 = SInt64(ReadBE64(p + 16));
    r.flags = ReadBE32(p + 24), r.bytesPerSecond = ReadBE32(p + 28);
    for (int i = 0; i < 4; ++i) r.constants[i] = std::bit_cast<float>(ReadBE32(p + 32 + 4 * i));
    r.vbvBufferSize = ReadBE32(p + 48), r.bitRateField = ReadBE32(p + 52);
    r.width = SInt32(ReadBE32(p + 56)), r.height = SInt32(ReadBE32(p + 60));
    r.aspectCode = p[64], r.frameRateCode = p[65], r.constrained = p[66];
    r.pelAspectRatio = SInt32(ReadBE32(p + 68)), r.frameRate = SInt32(ReadBE32(p + 72));
    r.marker = p[76], r.progressive = p[77], r.chromaFormat = p[78];
    return r;
}

MPEGAudioRecord ParseAudio(const UInt8* p) {
    MPEGAudioRecord r;
    r.start = SInt64(ReadBE64(p)), r.end = SInt64(ReadBE64(p + 8));
    r.flags = ReadBE32(p + 16), r.bytesPerSecond = ReadBE32(p + 20);
    r.channels = ReadBE16(p + 24), r.samplesPerFrame = ReadBE16(p + 26), r.sampleRate = ReadBE32(p + 28);
    return r;
}

MPEGTimeRecord ParseTime(const UInt8* p) {
    MPEGTimeRecord r;
    r.start = SInt64(ReadBE64(p)), r.end = SInt64(ReadBE64(p + 8)), r.rate = ReadBE32(p + 20);
    return r;
}

// The body of the first 'genl' child of the atom at p (size bytes), or null
// when it is missing or shorter than wanted.
const UInt8* GeneralChild(const UInt8* p, UInt32 size, UInt32 wanted) {
    for (UInt32 at = kAtomHeader; at + kAtomHeader <= size;) {
        const UInt32 childSize = ReadBE32(p + at);
        // A size of zero would loop forever, and one beyond the remaining bytes would lead outside
        // the atom. size - at cannot wrap, because the loop condition keeps at below size.
        if (childSize < kAtomHeader || childSize > size - at) return nullptr;
        if (ReadBE32(p + at + 4) == 'genl') return childSize - kAtomHeader >= wanted ? p + at + kAtomHeader : nullptr;
        at += childSize;
    }
    return nullptr;
}

} // namespace

bool IsMPEGMediaFormat(OSType format) {
    for (OSType each : {'MPEG', 'm1a ', 'm1s ', 'm1v ', 'm2a ', 'm2s ', 'm2t ', 'm2v '})
        if (format == each) return true;
    return false;
}

bool IsDVMediaFormat(OSType format) {
    for (OSType each : {'dv5n', 'dv5p', 'dvc ', 'dvca', 'dvcp', 'dvpn', 'dvpp', 'vdva'})
        if (format == each) return true;
    return false;
}

Handle MakeMPEGSampleDescription(const MPEGVideoRecord* video, const MPEGAudioRecord* audio,
                                 const MPEGTimeRecord& time, OSType audioType) {
    const UInt32 id = video && audio ? 1024 : 1023;
    std::vector<UInt8> children;
    UInt16 count = 0;
    // Appending and counting together keeps the child count written into 'sean' in step with its
    // bytes.
    auto add = [&](const std::vector<UInt8>& atom) {
        children.insert(children.end(), atom.begin(), atom.end());
        ++count;
    };
    if (video) add(Atom('m12v', id, 1, Atom('genl', 1, 0, VideoBytes(*video))));
    if (audio) add(Atom(audioType ? audioType : 'm12a', id, 1, Atom('genl', 1, 0, AudioBytes(*audio))));
    // 'time' holds its record directly, without a 'genl' level, and the reader depends on that.
    add(Atom('time', 1, 0, TimeBytes(time)));
    Bytes container;
    for (int i = 0; i < kContainerHeader; ++i) container.U8(0);
    container.Append(Atom('sean', 1, count, children));
    const bool mpeg2 = (video && (video->flags & 4)) || (audio && (audio->flags & 4));
    OSType format = video && audio ? 'm1s ' : video ? 'm1v ' : 'm1a ';
    // Replaces only the second character, so 'm1s ' becomes 'm2s ' when either record carries flag
    // 4.
    if (mpeg2) format = (format & 0xFF00FFFF) | UInt32('2') << 16;
    Bytes description;
    // The size covers the whole description: with both records it is 16 + 12 + 20 + 120 + 72 + 44
    // = 284 bytes.
    description.U32(UInt32(container.fData.size() + kHeaderSize)), description.U32(format);
    for (int i = 0; i < 6; ++i) description.U8(0);
    description.U16(1);
    description.Append(container.fData);
    Handle handle = NewHandle(Size(description.fData.size()));
    if (!handle) return nullptr;
    std::memcpy(*handle, description.fData.data(), description.fData.size());
    return handle;
}

bool IsMPEGSampleDescription(Handle description) {
    // The size test has to come first, since the root atom's type lies in bytes 32 to 35.
    if (!description || GetHandleSize(description) <= 36) return false;
    const auto* p = reinterpret_cast<const UInt8*>(*description);
    return IsMPEGMediaFormat(ReadBE32(p + 4)) && ReadBE32(p + 32) == 'sean';
}

bool GetMPEGSampleDescriptionInfo(Handle description, FileMPEGInfo& info) {
    info = FileMPEGInfo();
    if (!IsMPEGSampleDescription(description)) return false;
    const auto size = UInt32(GetHandleSize(description));
    const auto* p = reinterpret_cast<const UInt8*>(*description);
    info.format = ReadBE32(p + 4);
    const UInt32 root = kHeaderSize + kContainerHeader;
    // Capping the stored root size at what the handle holds keeps the walk inside it. A root size
    // below 40 leaves no room for a child, and the loop does not run.
    const UInt32 rootSize = std::min<UInt32>(ReadBE32(p + root), size - root);
    for (UInt32 at = root + kAtomHeader; at + kAtomHeader <= root + rootSize;) {
        const UInt32 atomSize = ReadBE32(p + at);
        // Stops the walk but keeps the records already read from earlier atoms.
        if (atomSize < kAtomHeader || atomSize > root + rootSize - at) break;
        const OSType type = ReadBE32(p + at + 4);
        if (type == 'ac3 ' || type == 'm12a' || type == 'pcm ') {
            // audioType is set only along with a usable record; if several audio atoms qualify,
            // the last one wins.
            if (const UInt8* body = GeneralChild(p + at, atomSize, kMPEGAudioRecordSize)) {
                info.audioType = type;
                info.audioRecord = ParseAudio(body);
                info.hasAudioRecord = true;
            }
        } else if (type == 'm12v') {
            if (const UInt8* body = GeneralChild(p + at, atomSize, kMPEGVideoRecordSize)) {
                info.videoRecord = ParseVideo(body);
                info.hasVideoRecord = true;
            }
        } else if (type == 'time' && atomSize - kAtomHeader >= kMPEGTimeRecordSize) {
            info.timeRecord = ParseTime(p + at + kAtomHeader);
            info.hasTimeRecord = true;
        }
        at += atomSize;
    }
    // A time record alone does not count as success, though it is still filled in.
    return info.hasVideoRecord || info.hasAudioRecord;
}
