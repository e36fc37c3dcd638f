// The nodes live in one block of ordinary memory: the platform has no
// separate temporary memory and no reserve to keep free, so a block that
// cannot be had is simply a memory failure.
#include "src/builders/hfs/CCatalogFile.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

CCatalogFile::CCatalogFile() = default;

CCatalogFile::~CCatalogFile() {
    if (fNodes) DisposeHandle(fNodes);
}

int CCatalogFile::CompareName(tLeafNodeInfo*, tLeafNodeInfo*) {
    return 0;
}
int CCatalogFile::CompareKey(const void*, const void*) {
    return 0;
}

UInt8* CCatalogFile::GetNodePtr(long node) {
    if (!fNodes || node < 0 || node >= fNodesHeld) Fail(kBadTreeErr);
    return reinterpret_cast<UInt8*>(*fNodes) + node * long(fNodeSize);
}

void CCatalogFile::AllocateNodes(long nodes) {
    if (fNodes) {
        DisposeHandle(fNodes);
        fNodes = nullptr;
        fNodesHeld = 0;
    }
    fNodes = NewHandleClear(Size(nodes) * fNodeSize);
    if (!fNodes) Fail(kNilObjectErr);
    fNodesHeld = nodes;
}

void CCatalogFile::Resize(long nodes) {
    SetHandleSize(fNodes, Size(nodes) * fNodeSize);
    FailOSErr(MemError());
    if (nodes > fNodesHeld)
        std::memset(*fNodes + fNodesHeld * long(fNodeSize), 0, size_t(nodes - fNodesHeld) * fNodeSize);
    fNodesHeld = nodes;
}

void CCatalogFile::ReadTreeIntoMemory() {
    HLock(fNodes);
}
void CCatalogFile::ReleaseTree() {
    HUnlock(fNodes);
}

void CCatalogFile::SetCatalogFileSize(long bytes) {
    long total = bytes / fNodeSize;
    long added = total - GetNumNodes();
    WriteBE32(GetBTreeHeader() + kHeaderTotalNodes, UInt32(total));
    AddFreeNodes(added);
    Resize(total);
    CheckMapNodes();
}

void CCatalogFile::AdjustAllocationBlocksize(long blockSize) {
    long bytes = long(fNodeSize) * fNodesHeld;
    long rounded = (bytes + blockSize - 1) / blockSize * blockSize;
    long total = rounded / fNodeSize;
    AddFreeNodes(total - GetNumNodes());
    WriteBE32(GetBTreeHeader() + kHeaderTotalNodes, UInt32(total));
    CheckMapNodes();
}

OSErr CCatalogFile::GetDataForkInfo(long, const unsigned char*, long*, Int64*) {
    return -1;
}
OSErr CCatalogFile::GetResForkInfo(long, const unsigned char*, long*, long*) {
    return -1;
}
OSErr CCatalogFile::SetFileStart(long, const unsigned char*, long*, long) {
    return -1;
}
OSErr CCatalogFile::GetDataForkInfo(long, HFSUniStr255&, long*, Int64*) {
    return -1;
}
OSErr CCatalogFile::GetResForkInfo(long, HFSUniStr255&, long*, long*) {
    return -1;
}
OSErr CCatalogFile::SetFileStart(long, HFSUniStr255&, long*, long) {
    return -1;
}
