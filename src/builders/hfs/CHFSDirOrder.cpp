// The order of the files of a rebuilt volume: the desktop database, custom
// icons and small aliases first and together, where the Finder reads them
// when the disc is mounted; every other file after them in tree order.
#include "src/builders/hfs/CHFSDir.h"

#include "base/Endian.h"
#include "src/builders/hfs/CHFSLayout.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/foundation/messages/CProgressIndicator.h"

#include <initializer_list>

namespace {

// Finder flags of a file: a custom icon, an alias.
constexpr UInt16 kHasCustomIcon = 0x0400, kIsAlias = 0x8000;
constexpr long kFinderFlags = 8;
// Forks smaller than this together are read along with the icons.
constexpr SInt64 kSmallFile = 10240;
// Keeps every other file behind those placed early.
constexpr long kLateOffset = 0x1FFFF;

const unsigned char kIconName[] = "\005Icon\r";
const unsigned char kDesktopDB[] = "\012Desktop DB";
const unsigned char kDesktopDF[] = "\012Desktop DF";

bool IsEarlyFile(const tHFSNode& node) {
    UInt16 flags = ReadBE16(node.finderInfo + kFinderFlags);
    return (flags & (kHasCustomIcon | kIsAlias)) && node.resourceLength + node.dataLength < kSmallFile;
}

} // namespace

void CHFSDir::SetFilePos(const TCFString& name, long& counter) {
    long index = FindMacName(name);
    if (index > 0) SetNodePos(index, counter++);
}

void CHFSDir::OptimizeSelf(long& counter, CProgressIndicator* progress) {
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        if (node->position == 0) {
            if (CHFSDir* folder = node->subfolder) {
                SetNodePos(i, counter++);
                folder->SetFilePos(TCFString(kIconName), counter);
            } else if (IsEarlyFile(*node)) {
                SetNodePos(i, counter++);
            } else {
                SetNodePos(i, counter++ + kLateOffset);
            }
        }
        if (progress) progress->UpdateProgress(1);
    }
}

void CHFSRootDir::OptimizeSelf(long& counter, CProgressIndicator* progress) {
    for (const unsigned char* name : {kDesktopDB, kDesktopDF, kIconName})
        SetFilePos(TCFString(name), counter);
    CHFSDir::OptimizeSelf(counter, progress);
}

void CHFSDir::Optimize(long& counter, CProgressIndicator* progress) {
    OptimizeSelf(counter, progress);
    for (long i = 1; i <= fCount; ++i)
        if (CHFSDir* folder = GetNodePtr(i)->subfolder) folder->Optimize(counter, progress);
}

void CHFSDir::CreateLayout(CHFSLayout* layout, CProgressIndicator* progress) {
    for (long i = 1; i <= fCount; ++i) {
        tHFSNode* node = GetNodePtr(i);
        if (node->subfolder) continue;
        if (node->position == 0) node->position = SInt32(layout->GetNumItems() + 1);
        layout->AddNode(this, i, node->position);
        node->dataCacheRef = node->resourceCacheRef = 0;
        if (progress) progress->UpdateProgress(1);
    }
}

void CHFSDir::CreateLayoutAll(CHFSLayout* layout, CProgressIndicator* progress) {
    CreateLayout(layout, progress);
    for (long i = 1; i <= fCount; ++i)
        if (CHFSDir* folder = GetNodePtr(i)->subfolder) folder->CreateLayoutAll(layout, progress);
}
