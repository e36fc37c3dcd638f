// The builder's options as a configuration record, and its tree as a saved
// stream: a 2048-byte header, the primary volume descriptor (which carries
// the volume's identifiers and dates), then the root's node and every
// directory's entries together, depth first. Streams of the first format
// (no header, 256-byte nodes) are read too.
#include "src/builders/iso/CISOBuilder.h"

#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/saving/CISOSaver.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/builders/saving/ISOSavedNode.h"
#include "src/builders/hfs/UHFSExtras.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/builders/hfs/tVolume.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <strings.h>
#include <cstring>
#include <vector>

namespace {

constexpr OSType kStreamMagic = 'KISO';
constexpr UInt32 kStreamVersion = 1;
constexpr long kBlockSize = 2048;
constexpr long kModificationDateOffset = 830;

using Config = tISOBuilderConfiguration;

// The descriptor of a saved stream names the standard at byte 1.
void CheckDescriptor(const UInt8* descriptor) {
    // Case is ignored in this comparison, and byte 0, the descriptor's type, is not looked at.
    if (strncasecmp(reinterpret_cast<const char*>(descriptor + 1), "CD001", 5) != 0) LException::Throw(paramErr);
}

} // namespace

// Clears the first kBuilderSize bytes, then puts each option at its fixed offset, the wider
// numbers big-endian so that the record does not depend on the host's byte order. Without
// withSession the session description is not copied in.
void CISOBuilder::GetConfiguration(tISOBuilderConfiguration& config, unsigned char withSession) {
    UInt8* c = config.bytes;
    std::memset(c, 0, Config::kBuilderSize);
    WriteBE32(c + Config::kMagicOffset, Config::kMagic);
    WriteBE32(c + Config::kVersionOffset, Config::kVersion);
    // Naming and Joliet go into separate bytes, and SetConfiguration applies them one after the
    // other.
    c[Config::kNamingOffset] = fPrivate->fNaming;
    c[Config::kDiscTypeOffset] = GetDiscType();
    c[Config::kLanguageOffset] = GetLanguage();
    WriteBE16(c + Config::kSectorSizeOffset, UInt16(GetSectorSize()));
    c[Config::kVersionNumbersOffset] = GetAppendVersionNumbers();
    c[Config::kAppleExtensionsOffset] = GetUseAppleExtensions();
    c[Config::kWritePregapOffset] = GetWritePregap();
    c[Config::kScramblingOffset] = GetScrambling();
    c[Config::kAliasOptionOffset] = GetResolveAliasOption();
    c[Config::kJolietOffset] = fPrivate->fJoliet;
    c[Config::kFileSystemTypeOffset] = UInt8(GetFileSystemType());
    if (withSession)
        std::memcpy(c + Config::kSessionOffset, fPrivate->fSessionDescription,
                    CISOBuilderPrivate::kSessionDescriptionSize);
}

// The magic is tested before the first setter runs, so a record of another kind leaves the builder
// as it was; raise only chooses between an exception and a silent return.
void CISOBuilder::SetConfiguration(tISOBuilderConfiguration& config, unsigned char raise) {
    const UInt8* c = config.bytes;
    if (config.Magic() != Config::kMagic) {
        if (raise) LException::Throw(paramErr);
        return;
    }
    SetNaming(c[Config::kNamingOffset]);
    SetDiscType(c[Config::kDiscTypeOffset]);
    SetLanguage(c[Config::kLanguageOffset]);
    SetSectorSize(short(ReadBE16(c + Config::kSectorSizeOffset)));
    SetAppendVersionNumbers(c[Config::kVersionNumbersOffset]);
    SetUseAppleExtensions(c[Config::kAppleExtensionsOffset]);
    SetWritePregap(c[Config::kWritePregapOffset]);
    SetScrambling(c[Config::kScramblingOffset]);
    SetResolveAliasOption(c[Config::kAliasOptionOffset]);
    // A nonzero flag calls SetNaming a second time, so this has to stay after the stored naming
    // code is applied. A zero flag leaves that first choice standing.
    if (c[Config::kJolietOffset]) SetNaming(kNamingJoliet);
    SetFileSystemType(c[Config::kFileSystemTypeOffset]);
    // This copy is unconditional: the session description held so far is replaced by whatever the
    // record has there, even when the record was made without a session.
    std::memcpy(fPrivate->fSessionDescription, c + Config::kSessionOffset,
                CISOBuilderPrivate::kSessionDescriptionSize);
}

// A builder without a tree writes nothing at all, not even the header. Open reads the blocks back
// in this same order, so the two methods must change together.
void CISOBuilder::Save(CISOSaver& saver) {
    CISOBuilderPrivate& p = *fPrivate;
    if (!p.fRoot) return;
    // Zero means there is no edit time to record, and the date already in the descriptor is saved
    // unchanged. Otherwise the stamp goes into fPVD itself, so it also stays in memory after the
    // save.
    if (p.fLastWriteTime != 0)
        MakeISODateTime(reinterpret_cast<ISODateTime*>(p.fPVD + kModificationDateOffset), p.fLastWriteTime);
    std::vector<char> buffer(kBlockSize, 0);
    // The magic and version take bytes 0 to 7 and are what Open tests; a third number follows at
    // byte 8, and the rest of the block stays zero.
    WriteBE32(buffer.data(), kStreamMagic);
    WriteBE32(buffer.data() + 4, kStreamVersion);
    WriteBE32(buffer.data() + 8, 1);
    saver.WriteData(buffer.data(), kBlockSize);
    saver.WriteData(p.fPVD, kBlockSize);
    p.fRoot->Save(saver, buffer.data());
}

namespace {

// The root from its saved node; its volume mapped as the entries' are.
CISORootDir* MakeSavedRoot(CISOSaver& saver, tSavedNodeInfo& info) {
    tISONode& node = info.node;
    // Kept aside because the node's own volume number is overwritten by the mapping, while the
    // directory IDs must still be looked up under the number they were saved with.
    short savedVolume = node.fileRef.vRefNum;
    bool fromDisk = node.flagsC & kISONodeFileReference;
    if (fromDisk) {
        node.fileRef.vRefNum = saver.MapVRefNum(savedVolume);
        node.fileRef.parID = saver.MapDirID(savedVolume, node.fileRef.parID);
    }
    node.dataLength = 0;
    CISORootDir* root = nullptr;
    try {
        // Until the root has been built, this function holds the only duty to release the name
        // that came with the node, so the failing path must release it as well.
        root = new CISORootDir(node);
    } catch (...) {
        if (node.macName) CFRelease(node.macName);
        throw;
    }
    // The root retained the name for itself.
    if (node.macName) CFRelease(node.macName);
    root->fSourceDirID = fromDisk ? saver.MapDirID(savedVolume, info.sourceDirID) : info.sourceDirID;
    root->fCatalogID = info.catalogID;
    // The count is only a hint for the first allocation: an empty root still gets room for 2
    // entries, and a huge count is cut to kMaxCountHint. The full count is kept in fEntriesToRead.
    root->Resize(std::max<long>(2, std::min<long>(long(info.entryCount), CISODir::kMaxCountHint)));
    root->fEntriesToRead = info.entryCount;
    return root;
}

} // namespace

// The first block decides the format. With the magic it is a header and the descriptor follows in
// the next block; without it, the block just read is itself the descriptor. Version and descriptor
// are checked before anything is deleted, so a stream refused there leaves the present tree in
// place.
void CISOBuilder::Open(CISOSaver& saver) {
    CISOBuilderPrivate& p = *fPrivate;
    std::vector<char> buffer(kBlockSize, 0);
    saver.ReadData(buffer.data(), kBlockSize);
    const bool current = ReadBE32(buffer.data()) == kStreamMagic;
    if (current) {
        if (ReadBE32(buffer.data() + 4) > kStreamVersion) LException::Throw(paramErr);
        saver.ReadData(buffer.data(), kBlockSize);
    }
    CheckDescriptor(reinterpret_cast<const UInt8*>(buffer.data()));
    std::memcpy(p.fPVD, buffer.data(), kBlockSize);

    // The tree changes, but the descriptor's dates are the saved ones: no edit
    // time of the tree being replaced may overwrite them at the next save.
    ++p.fWriteCount;
    // Save tests for this zero and leaves out its own stamp as long as it stands.
    p.fLastWriteTime = 0;
    delete p.fLayout;
    // Each pointer is cleared right after its delete, since the reads below can throw and would
    // otherwise leave the builder pointing at freed objects.
    p.fLayout = nullptr;
    delete p.fRoot;
    p.fRoot = nullptr;

    // Both record readers fill the same structure, so building the root does not depend on the
    // stream's format.
    tSavedNodeInfo info;
    if (current)
        OpenNodeRecordV2(saver, buffer.data(), info);
    else
        OpenNodeRecordV1(saver, buffer.data(), info);
    p.fRoot = MakeSavedRoot(saver, info);
    if (current)
        p.fRoot->OpenV2(saver, buffer.data());
    else
        p.fRoot->OpenV1(saver, buffer.data());
}

void CISOBuilder::RemoveOfflineItems() {
    if (fPrivate->fRoot) fPrivate->fRoot->RemoveOfflineItems();
}

// Sorts by falling file count: 5 files against 3 gives -1, and the volume with 5 comes first. The
// counts are unsigned, so they are compared and not subtracted, as 3 - 5 would wrap. Folders play
// no part in the order.
int CISOBuilder::CompareVolumeRefs(void* a, void* b) {
    UInt32 filesA = static_cast<tISOVolumeRef*>(a)->fileCount;
    UInt32 filesB = static_cast<tISOVolumeRef*>(b)->fileCount;
    if (filesA == filesB) return 0;
    return filesA > filesB ? -1 : 1;
}

// The list is emptied first, so a builder without a tree answers with no volumes. The caller's
// array must have been made for tISOVolumeRef elements, since that is what is added.
void CISOBuilder::GetVolumeRefs(CArray& volumes) {
    volumes.Resize(0);
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return;
    CArray mounted(sizeof(tVolume), 4);
    UHFSExtras::GetVolumes(mounted, 0);
    // CArray items are numbered from 1, hence the inclusive upper bound.
    for (long i = 1; i <= mounted.GetNumItems(); ++i) {
        tVolume volume;
        mounted.GetArrayItem(&volume, i);
        // The counts start at zero and the root fills them in for this volume; a mounted volume
        // with neither files nor folders in the tree is left out.
        tISOVolumeRef ref = {volume.vRefNum, 0, 0, 0};
        root->GetVolumeRef(ref);
        if (ref.fileCount > 0 || ref.folderCount > 0) volumes.Add(&ref);
    }
    if (volumes.GetNumItems() > 1) volumes.SortArray(CompareVolumeRefs);
}
