#include "src/builders/hfs/CHFSLayout.h"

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
