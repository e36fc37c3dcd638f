/*
 * Keeps a catalog's leaf items in a packed array and puts them in key order. Each item is only a
 * folder pointer and an index with a thread flag; IDs and names are looked up through the folder
 * when needed. Sort first tries a standard sort of an index table, which is good only if no two
 * keys tie, and otherwise falls back to qsortplusplus on the array itself. Names made for HFS or
 * HFS Plus are cached by item count, and sorting leaves that count alone.
 */
#include "src/builders/hfs/CLeafNodeList.h"

#include "src/builders/hfs/CBTree.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/hfs/CDir.h"
#include "src/foundation/collections/qsortplusplus.h"
#include "text/FastUnicodeCompare.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// An item is stored without the padding a struct could have: 8 + 4 = 12 bytes with 8-byte
// pointers. The fields may then be misaligned, which is why Store and Retrieve use memcpy.
constexpr long kItemSize = sizeof(CDir*) + sizeof(UInt32);
constexpr short kBlockSize = 10;

// The list being sorted, and its items' key parent ids in the same order:
// qsortplusplus keeps its functions file-wide. Most comparisons end at the
// parent ids, which are asked of the tree once, not at every comparison.
CLeafNodeList* sSorting = nullptr;
std::vector<UInt32>* sSortingParents = nullptr;

} // namespace

int CLeafNodeList::CompareSorted(unsigned long i, unsigned long j) {
    UInt32 parentA = (*sSortingParents)[i], parentB = (*sSortingParents)[j];
    if (parentA != parentB) return parentA < parentB ? -1 : 1;
    // qsortplusplus counts from 0 and the array from 1, hence the added 1 here and in SwapSorted.
    tLeafNodeInfo a = sSorting->GetItem(long(i) + 1), b = sSorting->GetItem(long(j) + 1);
    return sSorting->CompareNames(a, b);
}

void CLeafNodeList::SwapSorted(unsigned long i, unsigned long j) {
    sSorting->Swap(long(i) + 1, long(j) + 1);
    // The parent IDs move along with the items; otherwise later comparisons would read another
    // item's parent.
    std::swap((*sSortingParents)[i], (*sSortingParents)[j]);
}

CLeafNodeList::CLeafNodeList(CBTree* tree) : CBBArray(kItemSize, kBlockSize), fTree(tree) {}

void CLeafNodeList::Store(const void* item, long index) {
    const tLeafNodeInfo* info = static_cast<const tLeafNodeInfo*>(item);
    UInt8* at = ItemPtr(index);
    std::memcpy(at, &info->dir, sizeof(CDir*));
    std::memcpy(at + sizeof(CDir*), &info->item, sizeof(UInt32));
}

void CLeafNodeList::Retrieve(void* out, long index) const {
    tLeafNodeInfo* info = static_cast<tLeafNodeInfo*>(out);
    const UInt8* at = ItemPtr(index);
    std::memcpy(&info->dir, at, sizeof(CDir*));
    std::memcpy(&info->item, at + sizeof(CDir*), sizeof(UInt32));
}

void CLeafNodeList::AddItem(CDir* dir, long index, bool thread) {
    // The index and the thread flag share one 32-bit word, so an index must not reach the flag's
    // bit.
    tLeafNodeInfo info = {dir, UInt32(index) | (thread ? tLeafNodeInfo::kThreadFlag : 0)};
    Add(&info);
}

tLeafNodeInfo CLeafNodeList::GetItem(long index) const {
    tLeafNodeInfo info;
    GetArrayItem(&info, index);
    return info;
}

short CLeafNodeList::GetKeyLen() {
    // The base list makes no records: its lengths are 0 and NoteRecord does nothing, until a
    // subclass overrides them.
    return 0;
}

short CLeafNodeList::GetCatalogRecordLength(tLeafNodeInfo*, short* keyLength) {
    if (keyLength) *keyLength = 0;
    return 0;
}

void CLeafNodeList::GetCatalogRecord(tLeafNodeInfo*, UInt8*, short* length) {
    if (length) *length = 0;
}

void CLeafNodeList::NoteRecord(tLeafNodeInfo*) {}

UInt32 CLeafNodeList::KeyParentID(const tLeafNodeInfo& item) {
    // For a file with ID 20 in folder 16, the thread record is keyed by 20 and the file record by
    // 16.
    return item.IsThread() ? item.dir->GetCatalogID(item.Index())
                           : item.dir->GetParentCatalogID(item.Index());
}

int CLeafNodeList::CompareLeafNodeInfo(tLeafNodeInfo& a, tLeafNodeInfo& b) {
    UInt32 parentA = KeyParentID(a), parentB = KeyParentID(b);
    if (parentA != parentB) return parentA < parentB ? -1 : 1;
    return CompareNames(a, b);
}

int CLeafNodeList::CompareNames(tLeafNodeInfo& a, tLeafNodeInfo& b) {
    return fTree->CompareName(&a, &b);
}

// A catalog's keys are unique, and then every sort gives the one order they
// have: a plain sort of the items does, without swapping them one by one.
// False, with the list as it was, when two keys tie.
bool CLeafNodeList::SortUniqueKeys(std::vector<tLeafNodeInfo>& items, const std::vector<UInt32>& parents) {
    // HFS Plus names are looked up once, not at every comparison.
    std::vector<std::u16string_view> plusNames;
    if (StoredNameForm() == NameForm::kHFSPlus)
        for (const tLeafNodeInfo& item : items)
            plusNames.push_back(StoredHFSPlusName(item));
    // Compares two positions in items, not the items themselves. Thread records have empty names
    // here, so they come before named records with the same parent.
    auto compare = [&](UInt32 a, UInt32 b) {
        if (parents[a] != parents[b]) return parents[a] < parents[b] ? -1 : 1;
        if (!plusNames.empty()) return CompareHFSPlusNames(plusNames[a], plusNames[b]);
        return CompareNames(items[a], items[b]);
    };
    // Only this table of positions is sorted. The list stays untouched until the keys are known to
    // be unique, so returning false needs no undoing.
    std::vector<UInt32> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = UInt32(i);
    std::sort(order.begin(), order.end(), [&](UInt32 a, UInt32 b) { return compare(a, b) < 0; });
    // After sorting, equal keys are neighbours, so one pass over adjacent pairs finds a tie.
    for (size_t i = 1; i < order.size(); ++i)
        if (compare(order[i - 1], order[i]) >= 0) return false;
    // The items come from a copy, so storing cannot overwrite one still to be read. An order of 2,
    // 0, 1 puts the third item first in the list.
    for (size_t i = 0; i < order.size(); ++i)
        Store(&items[order[i]], long(i) + 1);
    return true;
}

int CLeafNodeList::CompareHFSPlusNames(std::u16string_view a, std::u16string_view b) {
    return int(FastUnicodeCompare(reinterpret_cast<const UniChar*>(a.data()), a.size(),
                                  reinterpret_cast<const UniChar*>(b.data()), b.size()));
}

const CCatalogFileNames& CLeafNodeList::StoredNames() {
    return *ShareStoredNames();
}

std::shared_ptr<const CCatalogFileNames> CLeafNodeList::ShareStoredNames() {
    // The names are remade only when the item count differs from the one they were made for, so
    // changing an item in place would not refresh them. A holder of the earlier shared pointer
    // keeps the old set alive.
    if (!fNames || fNamedItems != GetNumItems()) {
        fNames = std::make_shared<const CCatalogFileNames>(*this, StoredNameForm() == NameForm::kHFSPlus);
        fNamedItems = GetNumItems();
    }
    return fNames;
}

std::u16string_view CLeafNodeList::StoredHFSPlusName(const tLeafNodeInfo& item) {
    // The view points into the stored names, so it must not be kept after they are replaced.
    return item.IsThread() ? std::u16string_view() : StoredNames().HFSPlusName(item.dir->GetCatalogID(item.Index()));
}

void CLeafNodeList::GetStoredName(const tLeafNodeInfo& item, HFSUniStr255& name) {
    name.length = 0;
    if (!item.IsThread()) StoredNames().GetHFSPlusName(item.dir->GetCatalogID(item.Index()), name);
}

void CLeafNodeList::GetStoredName(const tLeafNodeInfo& item, unsigned char* name) {
    name[0] = 0;
    if (!item.IsThread()) StoredNames().GetHFSName(item.dir->GetCatalogID(item.Index()), name);
}

void CLeafNodeList::Sort() {
    // Named before any swap, so that earlier items keep their names.
    if (GetNumItems() > 0 && StoredNameForm() != NameForm::kTree) StoredNames();
    std::vector<tLeafNodeInfo> items;
    std::vector<UInt32> parents;
    items.reserve(size_t(GetNumItems()));
    parents.reserve(size_t(GetNumItems()));
    for (long i = 1; i <= GetNumItems(); ++i) {
        items.push_back(GetItem(i));
        parents.push_back(KeyParentID(items.back()));
    }
    if (SortUniqueKeys(items, parents)) return;
    // Two records with one key: the order the catalog's own sort leaves them in.
    sSorting = this;
    // The callbacks get no context and reach the list and parents through these file-wide
    // pointers, so two such sorts must not overlap. The parents vector is local, so the pointers
    // are cleared afterwards.
    sSortingParents = &parents;
    qsortplusplus(static_cast<unsigned long>(GetNumItems()), CompareSorted, SwapSorted);
    sSorting = nullptr;
    sSortingParents = nullptr;
}
