/*
 * Turns sector numbers, sector counts and file system flags into the texts of track rows and
 * session headings. The display format chooses the notation, and in formats 1 and 4 the track's
 * kind has a say too. Session sizes go through GetSizeText as track sizes do, so headings and rows
 * agree in their units. The functions keep no state and work from their arguments alone.
 */
#include "src/ui/discinfo/DiscInfoTexts.h"

#include "src/foundation/core/Int64.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/text/UFormatting.h"

namespace UDiscInfoRecords {

namespace {

constexpr short kInfoStrings = 8109;
enum : short { kSessionWordItem = 7, kOpenItem = 18 };
constexpr short kSessionFormats = 8113;
constexpr short kFileSystemNames = 8108;

long BytesPerSector(long kind) {
    return kind == kAudioTrack ? 2352 : kind == kMPEGTrack ? 2324 : 2048;
}

TCFString Bytes(long sectors, long sectorBytes) {
    // Multiplied as Int64, since 2,000,000 sectors of 2048 bytes make 4,096,000,000, more than a
    // signed 32-bit number holds.
    return BytesToSmartMBString(Int64(sectors) * Int64(sectorBytes), false);
}

} // namespace

eDisplayFormat NextDisplayFormat(eDisplayFormat f, bool isDVD) {
    do {
        // Steps at least once and wraps from 5 to 1. A DVD goes 1, 4, 5 and back to 1, as the loop
        // runs on past 2 and 3.
        f = f >= 5 ? 1 : f + 1;
    } while (isDVD && (f == 2 || f == 3));
    return f;
}

TCFString GetStartText(long start, long kind, eDisplayFormat display) {
    switch (display) {
    case 1:
        return kind != kDataTrack ? SectorsToDiscLocation(start, true) : TCFString::Int(start);
    case 2: return SectorsToDiscLocation(start, true);
    case 3: return SectorsToDiscLocation(start, false);
    default: return TCFString::Int(start);
    }
}

TCFString GetSizeText(long length, long kind, eDisplayFormat display) {
    switch (display) {
    // A data track shows bytes here; audio and MPEG tracks show a playing time.
    case 1: return kind != kDataTrack ? SectorsToTime(length, true) : Bytes(length, 2048);
    case 2: return SectorsToTime(length, true);
    case 3: return SectorsToTime(length, false);
    // The same 100 sectors read as 235,200 bytes for audio and 204,800 for data.
    case 4: return Bytes(length, BytesPerSector(kind));
    default: return TCFString::Int(length);
    }
}

TCFString MakeTextForSessionInfo(const tSessionInfo& session, long column, eDisplayFormat display) {
    switch (column) {
    case 1: {
        TCFString text = TCFString(kInfoStrings, kSessionWordItem) + TCFString::Int(long(session.number));
        text += session.open ? TCFString(kInfoStrings, kOpenItem) : TCFString(" ");
        // The kind serves directly as the item number in the string list, which counts from 1, so
        // 0 or less adds no text.
        if (session.kind > 0) text += TCFString(kSessionFormats, session.kind) + TCFString(" ");
        return text;
    }
    case 2:
        if (!session.open) return TCFString();
        if (display == 2) return SectorsToDiscLocation(session.start, true);
        if (display == 3) return SectorsToDiscLocation(session.start, false);
        return TCFString::Int(long(session.start));
    case 3:
        // Unless the session is pure audio its length is treated as data, so a mixed one counts
        // 2048 bytes per sector in formats 1 and 4.
        return session.count >= 2 ? GetSizeText(session.length, session.dataType == kAudioDisc ? kAudioTrack : kDataTrack,
                                                display)
                                  : TCFString();
    default: return TCFString();
    }
}

// Flags 0x11 (ISO 9660 and HFS) count as a hybrid; 0x03 (HFS and HFS+) don't.
bool IsHybrid(short flags) {
    return (flags & kISO9660) && (flags & (kHFS | kHFSPlus | kUDF));
}

// The tests run in the order GetVolumeName uses without macFirst, and must stay so, or a label
// would stand beside another file system's name. Flags 0x30 give the ISO 9660 entry in both.
TCFString GetNonMacFileSystemName(short flags) {
    if (flags & kUFS) return TCFString(kFileSystemNames, 3);
    if (flags & kMSDOS) return TCFString(kFileSystemNames, 4);
    if (flags & kISO9660) return TCFString(kFileSystemNames, 5);
    if (flags & kUDF) return TCFString(kFileSystemNames, 6);
    return TCFString();
}

TCFString GetVolumeName(const tTrackInfo& track, bool macFirst) {
    if (macFirst) {
        if (track.fileSystems & kHFSPlus) return track.hfsPlusName;
        if (track.fileSystems & kHFS) return track.hfsName;
    }
    if (track.fileSystems & kUFS) return track.ufsName;
    if (track.fileSystems & kMSDOS) return track.msdosName;
    if (track.fileSystems & kISO9660) return track.isoName;
    if (track.fileSystems & kUDF) return track.udfName;
    return TCFString();
}

} // namespace UDiscInfoRecords
