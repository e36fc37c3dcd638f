// The options of an ISO builder as a track's configuration record keeps them
// (876 bytes, big-endian): the builder's 512 bytes, then the table of the
// volumes its tree refers to. Read and written field by field through the
// offsets below.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"
#include "src/builders/iso/tISOVolumeRef.h"

struct tISOBuilderConfiguration {
    static constexpr long kSize = 876;
    static constexpr long kBuilderSize = 512;
    static constexpr OSType kMagic = 'ISOC';
    static constexpr UInt32 kVersion = 1;
    static constexpr long kMaxVolumes = 30;
    static constexpr long kVolumeEntrySize = 12;

    // Fields of the builder's part.
    enum : long {
        kMagicOffset = 0,
        kVersionOffset = 4,
        kNamingOffset = 8,
        kDiscTypeOffset = 9,
        kLanguageOffset = 10,
        kSectorSizeOffset = 12,
        kVersionNumbersOffset = 16,
        kAppleExtensionsOffset = 17,
        kWritePregapOffset = 18,
        kScramblingOffset = 19,
        kAliasOptionOffset = 20,
        kJolietOffset = 21,
        kFileSystemTypeOffset = 24,
        kSessionOffset = 44,
        kVolumeCountOffset = 512,
        kVolumesOffset = 516,
    };

    UInt8 bytes[kSize];

    OSType Magic() const { return ReadBE32(bytes + kMagicOffset); }
    // The stored count; readers check it against kMaxVolumes.
    long VolumeCount() const { return ReadBE16(bytes + kVolumeCountOffset); }
    void SetVolumeCount(long count) { WriteBE16(bytes + kVolumeCountOffset, UInt16(count)); }
    // index 0 .. kMaxVolumes - 1. An entry holds the volume the tree used
    // when it was saved and the document's reference to it; once opened, in
    // memory, the reference becomes the volume now (1000: offline).
    tISOVolumeRef GetVolume(long index) const {
        const UInt8* p = bytes + kVolumesOffset + kVolumeEntrySize * index;
        return {SInt16(ReadBE16(p)), SInt16(ReadBE16(p + 2)), ReadBE32(p + 4), ReadBE32(p + 8)};
    }
    void SetVolume(long index, const tISOVolumeRef& entry) {
        UInt8* p = bytes + kVolumesOffset + kVolumeEntrySize * index;
        WriteBE16(p, UInt16(entry.vRefNum));
        WriteBE16(p + 2, UInt16(entry.documentRef));
        WriteBE32(p + 4, entry.fileCount);
        WriteBE32(p + 8, entry.folderCount);
    }
};

static_assert(tISOBuilderConfiguration::kVolumesOffset +
                  tISOBuilderConfiguration::kMaxVolumes * tISOBuilderConfiguration::kVolumeEntrySize ==
              tISOBuilderConfiguration::kSize);
