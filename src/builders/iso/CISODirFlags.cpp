// The per-entry flags of a directory's table.
#include "src/builders/iso/CISODir.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/iso/VirtualFileContents.h"

#include <cstring>

namespace {
// The operators work on promoted ints, so each result is narrowed back to one byte. With flags 5
// and bit 4, switching off gives 1 and leaves the other bits alone.
void SetBit(UInt8& flags, UInt8 bit, bool on) { flags = on ? UInt8(flags | bit) : UInt8(flags & ~bit); }
} // namespace

OSErr CISODir::SetSubheader(long index, long subheader) {
    if (!IsEntry(index)) return paramErr;
    Entry(index)->subheader = UInt32(subheader);
    return noErr;
}

OSErr CISODir::SetIsExecutable(long index, unsigned char executable) {
    if (!IsEntry(index)) return paramErr;
    SetBit(Entry(index)->flagsB, kISONodeExecutable, executable);
    return noErr;
}

// Index 0 means every entry of this table here, not the folder itself as in SetIsInvisible.
// Subfolders' own tables are not entered, and an empty table still gives noErr.
OSErr CISODir::SetIsLocked(long index, unsigned char locked) {
    if (index == 0) {
        for (long i = 1; i <= fCount; ++i) SetBit(Entry(i)->flagsB, kISONodeLocked, locked);
        return noErr;
    }
    if (!IsEntry(index)) return paramErr;
    SetBit(Entry(index)->flagsB, kISONodeLocked, locked);
    return noErr;
}

bool CISODir::IsLocked(long index) {
    tISONode* node = GetNodePtr(index);
    return node && (node->flagsB & kISONodeLocked);
}

bool CISODir::IsBundle(long index) {
    tISONode* node = GetNodePtr(index);
    return node && (node->flagsA & kISONodeBundle);
}

// Index 0 means this folder, whose flags are kept in its entry in the parent's table, so the call
// is passed up. The top directory has no such entry and gives paramErr.
OSErr CISODir::SetIsInvisible(long index, unsigned char invisible) {
    if (index == 0) {
        if (!fParent) return paramErr;
        long inParent = fParent->FindSubDir(this);
        // Only a position above 0 may be passed on: a 0 would make the parent change its own entry
        // one level higher.
        return inParent > 0 ? fParent->SetIsInvisible(inParent, invisible) : paramErr;
    }
    if (!IsEntry(index)) return paramErr;
    tISONode& node = *Entry(index);
    UInt16 flags = GetISONodeFinderFlags(node);
    flags = invisible ? UInt16(flags | kISOFinderInvisible) : UInt16(flags & ~kISOFinderInvisible);
    SetISONodeFinderFlags(node, flags);
    // The subdirectory object holds its own copy of the state, which must change together with the
    // Finder flag.
    if (node.subdirectory) node.subdirectory->fInvisible = invisible ? 1 : 0;
    return noErr;
}

bool CISODir::IsInvisible(long index) {
    tISONode* node = GetNodePtr(index);
    return node && (GetISONodeFinderFlags(*node) & kISOFinderInvisible);
}

OSErr CISODir::SetUserFlags(long value, long index) {
    if (index == 0) {
        if (!fParent) return paramErr;
        long inParent = fParent->FindSubDir(this);
        return inParent > 0 ? fParent->SetUserFlags(value, inParent) : paramErr;
    }
    if (!IsEntry(index)) return paramErr;
    Entry(index)->userFlags = UInt32(value);
    return noErr;
}

OSErr CISODir::GetUserFlags(long& value, long index) {
    if (index == 0) {
        if (!fParent) return paramErr;
        long inParent = fParent->FindSubDir(this);
        return inParent > 0 ? fParent->GetUserFlags(value, inParent) : paramErr;
    }
    if (!IsEntry(index)) return paramErr;
    // Going through SInt32 restores the sign where long is wider: a stored 0xFFFFFFFF comes back
    // as -1.
    value = long(SInt32(Entry(index)->userFlags));
    return noErr;
}

// mixedForm may be null, and it is written only when the result is true.
bool CISODir::IsRTF(long index, unsigned char* mixedForm) {
    if (!IsEntry(index)) return false;
    const tISONode& node = *Entry(index);
    if (!(node.flagsC & kISONodeRealTime)) return false;
    if (mixedForm) *mixedForm = (node.flagsB & kISONodeMixedForm) ? 1 : 0;
    return true;
}

// Memory is tested before the file reference because an entry can carry both flags. On an error
// subheader is left as it was.
OSErr CISODir::ReadRTFSubheader(tISONode& node, UInt32& subheader) {
    // The subheader of the first raw sector: bytes 16 to 19 of the data.
    UInt8 head[20];
    if (node.flagsC & kISONodeMemoryFile) {
        auto data = static_cast<Handle>(node.dataSource);
        if (!data || GetHandleSize(data) < 20) return paramErr;
        std::memcpy(head, *data, 20);
    } else if (node.flagsA & kISONodeVirtualFile) {
        auto* contents = static_cast<VirtualFileContents*>(node.dataSource);
        if (!contents) return paramErr;
        contents->Open();
        // The contents must be closed on both ways out; the exception then goes on to the caller.
        try {
            contents->Read(head, 20);
        } catch (...) {
            contents->Close();
            throw;
        }
        contents->Close();
    } else if (node.flagsC & kISONodeFileReference) {
        FSSpec spec;
        spec.vRefNum = node.fileRef.vRefNum;
        spec.parID = SInt32(node.fileRef.parID);
        std::memcpy(spec.name, node.fileRef.name, 32);
        FSRef ref;
        if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        FSIORefNum fork;
        if (OSErr err = FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &fork)) return err;
        ByteCount got = 0;
        OSErr err = FSReadFork(fork, fsFromStart, 0, 20, head, &got);
        // Closed before err is looked at, so a failed read does not leave the fork open. A file
        // shorter than 20 bytes ends in an error from the read.
        FSCloseFork(fork);
        if (err) return err;
    } else {
        return paramErr;
    }
    subheader = ReadBE32(head + 16);
    return noErr;
}

// Everything that can fail comes before the first write, so a refused entry keeps its old state.
OSErr CISODir::SetIsRTF(long index, unsigned char isRTF, unsigned char mixedForm) {
    if (!IsEntry(index)) return paramErr;
    tISONode& node = *Entry(index);
    if (!isRTF) {
        // A subheader given to an ordinary entry by SetSubheader survives, since only a real-time
        // entry is reset.
        if (node.flagsC & kISONodeRealTime) {
            node.flagsC &= UInt8(~kISONodeRealTime);
            node.subheader = 0;
        }
        return noErr;
    }
    // The data must be whole raw sectors, as SetStartBlock divides by the same size: 4704 bytes
    // pass as two sectors, 4096 are refused.
    if (node.dataLength % Int64(2352) != Int64(0)) return paramErr;
    UInt32 subheader = 0;
    if (OSErr err = ReadRTFSubheader(node, subheader)) return err;
    // The table may have moved while a virtual file was read.
    tISONode& entry = *Entry(index);
    entry.subheader = subheader;
    // The two flags exclude each other: SetStartBlock gives common data no sectors of its own,
    // while real-time data needs them.
    entry.flagsC = UInt8((entry.flagsC | kISONodeRealTime) & ~kISONodeCommonData);
    SetBit(entry.flagsB, kISONodeMixedForm, mixedForm);
    entry.resourceLength = 0;
    return noErr;
}

// Only the recorded length goes. A later Verify of an ordinary file reads it from the disk again.
void CISODir::ForgetResourceFork(long index) {
    if (index == 0) {
        for (long i = 1; i <= fCount; ++i) Entry(i)->resourceLength = 0;
        return;
    }
    if (IsEntry(index)) Entry(index)->resourceLength = 0;
}

bool CISODir::IsCommonData(long index) { return IsEntry(index) && (Entry(index)->flagsC & kISONodeCommonData); }

// Gives 0 for a bad index or an entry not from an earlier session, 1 for an unmatched earlier one
// and 2 for a matched one.
short CISODir::GetSessionState(long index) {
    if (!IsEntry(index)) return 0;
    const tISONode& node = *Entry(index);
    if (!(node.flagsB & kISONodeEarlierSession)) return 0;
    return (node.flagsC & kISONodeMatched) ? 2 : 1;
}

void CISODir::SetNodePos(long index, long position) {
    if (tISONode* node = GetNodePtr(index)) node->position = SInt32(position);
}

// CreateLayout sets both references back to 0, so values set before it are lost.
void CISODir::SetCacheRef(long index, long dataRef, long resourceRef) {
    if (tISONode* node = GetNodePtr(index)) {
        node->dataCacheRef = UInt32(dataRef);
        node->resourceCacheRef = UInt32(resourceRef);
    }
}

// Marks are worked out anew through the whole tree, so a call with another volume also drops those
// of the previous one.
void CISODir::SetMacRefNum(short volume) {
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (node.subdirectory) {
            node.subdirectory->SetMacRefNum(volume);
            continue;
        }
        node.flagsC &= UInt8(~kISONodeCommonData);
        bool onVolume = (node.flagsC & kISONodeFileReference) && node.fileRef.vRefNum == volume;
        bool rawOrMemory = node.flagsC & (kISONodeRealTime | kISONodeMemoryFile);
        if (onVolume && !rawOrMemory) node.flagsC |= kISONodeCommonData;
    }
}

// Answers from the marks SetMacRefNum left, stopping at the first one found at any depth.
bool CISODir::HasMacReferences() {
    for (long i = 1; i <= fCount; ++i) {
        const tISONode& node = *Entry(i);
        if (node.flagsC & kISONodeCommonData) return true;
        if (node.subdirectory && node.subdirectory->HasMacReferences()) return true;
    }
    return false;
}

// The offset replaces the old one rather than adding to it: 150 given twice stays 150 throughout
// the tree.
void CISODir::Offset(long blockOffset) {
    fBlockOffset = blockOffset;
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->Offset(blockOffset);
}

// Set for this directory alone; unlike Offset, it does not reach the subfolders.
void CISODir::FilterSpecialFiles(unsigned char filter) { fFilterSpecialFiles = filter; }
