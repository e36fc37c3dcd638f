/*
 * Builds integers and file references on top of the block calls that a concrete stream supplies.
 * An alias goes out as its length followed by its bytes and is read back in that order before it
 * is resolved. Exceptions from the block calls pass through, while a bad length, lack of memory
 * and a failed resolve are returned as codes, so callers of ReadAlias must handle both.
 */
#include "src/media/analysis/CKavorStream.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/aliases/Aliases.h"
#include "src/foundation/core/LException.h"

#include <vector>

namespace {

// Alias records are small; a length beyond this is a damaged record.
constexpr UInt32 kLargestAlias = 1 << 20;

} // namespace

void CKavorStream::WriteUInt32(UInt32 value) {
    UInt8 bytes[4];
    WriteBE32(bytes, value);
    WriteBlock(bytes, 4);
}

UInt32 CKavorStream::ReadUInt32() {
    UInt8 bytes[4];
    ReadBlock(bytes, 4);
    return ReadBE32(bytes);
}

void CKavorStream::WriteAlias(const TFSSpec& file, const TFSSpec* base) {
    AliasHandle alias = nullptr;
    const FSRef target = file.GetFSRef();
    FSRef from;
    if (base) from = base->GetFSRef();
    if (OSErr err = FSNewAlias(base ? &from : nullptr, &target, &alias)) LException::Throw(err);
    const auto size = UInt32(GetHandleSize(reinterpret_cast<Handle>(alias)));
    try {
        WriteUInt32(size);
        WriteBlock(*alias, size);
    } catch (...) {
        // Unwinding does not free the handle, so both ways out dispose of it.
        DisposeHandle(reinterpret_cast<Handle>(alias));
        throw;
    }
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

OSErr CKavorStream::ReadAlias(TFSSpec& file, const TFSSpec* base, TCFString* missingName) {
    const UInt32 size = ReadUInt32();
    // Checked before allocating; on this return the stream stands behind the length, not behind
    // the record.
    if (size == 0 || size > kLargestAlias) return paramErr;
    Handle alias = NewHandle(Size(size));
    if (!alias) return memFullErr;
    OSErr err = noErr;
    try {
        ReadBlock(*alias, size);
        FSRef from, target;
        if (base) from = base->GetFSRef();
        Boolean changed = false;
        // The record is fully read by now, so a file that can't be found still leaves the stream
        // at the next value.
        err = FSResolveAlias(base ? &from : nullptr, reinterpret_cast<AliasHandle>(alias), &target, &changed);
        if (err == noErr) file = TFSSpec(target);
        HFSUniStr255 name;
        if (err != noErr && missingName &&
            FSCopyAliasInfo(reinterpret_cast<AliasHandle>(alias), &name, nullptr) == noErr)
            *missingName = TCFString(name);
    } catch (...) {
        DisposeHandle(alias);
        throw;
    }
    DisposeHandle(alias);
    return err;
}
