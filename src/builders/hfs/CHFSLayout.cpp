/*
 * Collects the files of a folder tree, sorts them by order key and then walks the sorted list to
 * give each fork its allocation blocks in the catalog. CreateLayout has to run before ApplyLayout,
 * and the order must not change afterwards, since the forks are written by walking the same list.
 */
#include "src/builders/hfs/CHFSLayout.h"

#include "src/builders/hfs/CCatalogFile.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/foundation/core/Fail.h"

#include <algorithm>
#include <vector>

void CHFSLayout::AddNode(CHFSDir* folder, long index, long position) {
    tHFSLayoutItem item = {folder, index, position ? position : GetNumItems() + 1};
    Add(&item);
}

tHFSLayoutItem CHFSLayout::GetItem(long index) const {
    tHFSLayoutItem item{};
    GetArrayItem(&item, index);
    return item;
}

void CHFSLayout::SortByPosition() {
    std::vector<tHFSLayoutItem> items;
    items.reserve(size_t(GetNumItems()));
    for (long i = 1; i <= GetNumItems(); ++i)
        items.push_back(GetItem(i));
    std::stable_sort(items.begin(), items.end(),
                     [](const tHFSLayoutItem& a, const tHFSLayoutItem& b) { return a.position < b.position; });
    for (long i = 1; i <= GetNumItems(); ++i)
        SetArrayItem(&items[size_t(i - 1)], i);
}

void CHFSLayout::CreateLayout(CHFSRootDir* root, long count, CProgressIndicator* progress) {
    // AddNode only appends, so a second call without this would list every file twice.
    while (GetNumItems() > 0)
        DeleteItem(GetNumItems());
    // The count only reserves room ahead of the appends.
    if (count > GetCapacity()) Resize(count);
    if (root) root->CreateLayoutAll(this, progress);
    SortByPosition();
}

// Files are found in the catalog under the names their records were made
// with.
long CHFSLayout::ApplyLayout(CCatalogFile* catalog, long start, long blockSize) {
    const CCatalogFileNames* names = catalog ? catalog->GetStoredNames() : nullptr;
    // A null catalog ends here too, before any record is changed.
    if (!names) Fail(paramErr);
    for (long i = 1; i <= GetNumItems(); ++i) {
        const tHFSLayoutItem item = GetItem(i);
        if (!item.folder) {
            // An empty run has no catalog record; a run of 8 just moves the next file 8 blocks on.
            start += item.index;
            continue;
        }
        Str255 name;
        names->GetHFSName(item.folder->GetCatalogID(item.index), name);
        // Index 0 gives the folder's own ID, which with the name identifies the file's record. The
        // call gets the address of start so that it can move it past the file's forks.
        FailOSErr(catalog->SetFileStart(long(item.folder->GetCatalogID(0)), name, &start, blockSize));
    }
    return start;
}
