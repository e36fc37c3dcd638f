// Reordering the rows of a draggable list: the selected elements travel
// together to the insertion point, keeping their order.
#include "src/framework/tables/CDraggableArrayPane.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"

namespace {

long IndexAt(CArray& indexes, long n) {
    SInt32 index = 0;
    indexes.GetArrayItem(&index, n);
    return index;
}

} // namespace

long MoveItemsToIndex(CArray& array, CArray& indexes, long dest) {
    long count = indexes.GetNumItems();
    if (count == 0) return dest;
    // The first element taken out from above the destination shifts it up.
    if (IndexAt(indexes, 1) <= dest) --dest;
    long above = 0;
    long below = 0;
    long previous = 0;
    for (long n = 1; n <= count; ++n) {
        long i = IndexAt(indexes, n);
        if (i < previous || i == dest) FailOSErr(paramErr);
        previous = i;
        if (i < dest) {
            // Each element moved from above leaves the next one a place higher.
            array.MoveItemToIndex(i - above, dest);
            ++above;
        } else {
            array.MoveItemToIndex(i, dest + below + (above > 0 ? 1 : 0));
            ++below;
        }
    }
    return above > 0 ? dest - above + 1 : dest;
}
