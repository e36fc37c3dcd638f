/*
 * Keeps the order of a volume's files as an array of items, each holding a directory ID, an entry
 * in that directory and a position. The tree fills it, sorting puts it in position order, moves
 * and padding change it, and the result is written back to the nodes or turned into start blocks.
 * An item with directory ID 0 is padding, and its entry field holds a count of sectors.
 */
#include "src/builders/iso/CISOLayout.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODirVisitor.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/collections/qsortplusplus.h"

#include <cstring>

namespace {
constexpr short kLayoutBlockSize = 10;

class CFileCounter : public CISODirVisitor {
public:
    using CISODirVisitor::Visit;
    void Visit(CISODir&, long, tISONode& node) override {
        if (!node.subdirectory) ++fFiles;
    }
    long fFiles = 0;
};

// The layout being sorted; sorts run one at a time on the main thread.
CISOLayout* sSortLayout = nullptr;

int ComparePositions(unsigned long a, unsigned long b) {
    // The sort counts from 0 and the array from 1, so sort index 0 is item 1. Comparing instead of
    // subtracting cannot overflow.
    SInt32 x = sSortLayout->GetItemPtr(long(a) + 1)->position;
    SInt32 y = sSortLayout->GetItemPtr(long(b) + 1)->position;
    return x < y ? -1 : (x > y ? 1 : 0);
}

void SwapItems(unsigned long a, unsigned long b) {
    tLayoutInfo* x = sSortLayout->GetItemPtr(long(a) + 1);
    tLayoutInfo* y = sSortLayout->GetItemPtr(long(b) + 1);
    tLayoutInfo t = *x;
    *x = *y;
    *y = t;
}
} // namespace

CISOLayout::CISOLayout(CISOBuilder* builder) : CArray(sizeof(tLayoutInfo), kLayoutBlockSize), fBuilder(builder) {}

void CISOLayout::Store(void* item, long index) { CArray::Store(item, index); }

void CISOLayout::Retrieve(void* item, long index) { CArray::Retrieve(item, index); }

tLayoutInfo* CISOLayout::GetItemPtr(long index) {
    // The pointer leads into the handle's block, so take it anew after anything that adds, removes
    // or resizes items.
    if (index < 1 || index > GetNumItems()) return nullptr;
    return reinterpret_cast<tLayoutInfo*>(*GetItemsHandle() + ItemOffset(index));
}

void CISOLayout::CreateLayout() {
    CISORootDir* root = fBuilder->GetRoot();
    CFileCounter counter;
    if (root) fBuilder->Accept(counter, 0, 1);
    // Padding lives only in the layout object: a rebuild starts empty.
    fNumItems = 0;
    Resize(counter.fFiles);
    if (root) root->CreateLayoutAll(this);
    Sort();
}

void CISOLayout::AddNode(UInt32 dirID, long entry, long& position) {
    // With four items present, a position of 0 becomes 5, and the caller's variable receives it
    // too.
    if (position == 0) position = GetNumItems() + 1;
    tLayoutInfo item = {dirID, SInt32(entry), SInt32(position)};
    Add(&item);
}

void CISOLayout::GetNode(long index, UInt32* dirID, long* entry) {
    tLayoutInfo* item = GetItemPtr(index);
    if (!item) Fail(paramErr);
    if (dirID) *dirID = item->dirID;
    if (entry) *entry = item->entry;
}

void CISOLayout::Sort() {
    CISOLayout* previous = sSortLayout;
    // The sort callbacks get nothing but two indexes, so the layout reaches them through this
    // variable.
    sSortLayout = this;
    qsortplusplus((unsigned long)GetNumItems(), ComparePositions, SwapItems);
    sSortLayout = previous;
}

void CISOLayout::SetFilePosition(UInt32 dirID, const unsigned char* path, long index) {
    UInt32 dir = 0;
    long entry = 0;
    FailOSErr(fBuilder->ResolvePath(dirID, TCFString(path), &dir, &entry));
    SetFilePosition(dir, entry, index);
}

void CISOLayout::SetFilePosition(UInt32 dirID, long entry, long index) {
    for (long i = 1; i <= GetNumItems(); ++i) {
        tLayoutInfo* item = GetItemPtr(i);
        if (item->dirID == dirID && item->entry == entry) {
            // The target index is checked once the file is found, so an absent file raises fnfErr
            // even when the index is bad too.
            if (index < 1 || index > GetNumItems()) Fail(paramErr);
            MoveItemToIndex(i, index);
            return;
        }
    }
    Fail(fnfErr);
}

void CISOLayout::InsertPaddingSectors(long index, long count, long position) {
    tLayoutInfo item = {0, SInt32(count), SInt32(position)};
    InsertAtIndex(&item, index <= 0 ? 1 : index);
}

void CISOLayout::StoreLayout() {
    for (long i = 1; i <= GetNumItems(); ++i) {
        tLayoutInfo* item = GetItemPtr(i);
        if (item->dirID == 0) continue;
        // Padding uses up a number: for file, padding, file the nodes get positions 1 and 3.
        if (CISODir* dir = fBuilder->FindDir(item->dirID, false)) dir->SetNodePos(item->entry, i);
    }
}

void CISOLayout::ApplyLayout(long firstBlock, short flags) {
    long next = firstBlock;
    for (long i = 1; i <= GetNumItems(); ++i) {
        tLayoutInfo* item = GetItemPtr(i);
        if (item->dirID == 0) {
            // With firstBlock 100 and a first item of 5 padding sectors, the file after it is
            // given 105.
            next += item->entry;
            continue;
        }
        // Items of directories gone since the layout was made are skipped.
        if (CISODir* dir = fBuilder->FindDir(item->dirID, false)) dir->SetStartBlock(item->entry, &next, flags, 1);
    }
}

long CISOLayout::CountPaddingSectors() {
    long total = 0;
    for (long i = 1; i <= GetNumItems(); ++i)
        if (GetItemPtr(i)->dirID == 0) total += GetItemPtr(i)->entry;
    return total;
}
