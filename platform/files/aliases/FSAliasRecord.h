// The content of an alias record and its big-endian layout:
//   userType u32, aliasSize u16, magic 'KAli' u32, version u16, flags u16,
//   then six strings, each a u16 length and its bytes: absolute path, path
//   from the document's folder, volume name, volume UUID, path inside the
//   volume, target name.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

struct FSAliasRecord {
    static constexpr UInt32 kMagic = 'KAli';
    static constexpr UInt16 kVersion = 1;
    static constexpr UInt16 kFolderFlag = 0x0001;

    OSType userType = 0;
    UInt16 flags = 0;
    std::string absolutePath;
    std::string relativePath;
    std::string volumeName;
    std::string volumeUUID;
    std::string volumePath;
    std::string targetName;

    // False when it does not fit an alias record (64 KiB).
    bool Encode(std::vector<UInt8>& bytes) const;
    // False for bytes that are not an alias record of a version this reads.
    bool Decode(const UInt8* bytes, size_t count);
};
