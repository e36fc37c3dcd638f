// The byte stream of document records: every value is written as the
// big-endian bytes of its width, and files as alias records, so a record read
// back finds its file again after a move.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"

class CKavorStream {
public:
    enum ESeekMode { kFromStart, kFromCurrent, kFromEnd };

    virtual ~CKavorStream() = default;
    virtual void Seek(SInt64 offset, ESeekMode mode) = 0;
    // -39 when the stream ends first.
    virtual void ReadBlock(void* buffer, SInt64 count) = 0;
    virtual void WriteBlock(const void* buffer, SInt64 count) = 0;

    // A 32-bit length, then the alias record of the file (relative to base
    // when one is given).
    void WriteAlias(const TFSSpec& file, const TFSSpec* base);
    // 0 with the file, or the resolver's status (-43 for a vanished file);
    // missingName, when given, gets the name the record keeps.
    OSErr ReadAlias(TFSSpec& file, const TFSSpec* base, TCFString* missingName = nullptr);

    void WriteUInt32(UInt32 value);
    UInt32 ReadUInt32();

    UInt32 GetVersion() const { return fVersion; }
    void SetVersion(UInt32 version) { fVersion = version; }

private:
    UInt32 fVersion = 0;
};
