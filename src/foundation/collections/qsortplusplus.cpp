#include "src/foundation/collections/qsortplusplus.h"

#include <algorithm>

namespace {

SortCompareFunc sCompare = nullptr;
SortSwapFunc sSwap = nullptr;

// Short ranges cost less bubbled than partitioned.
constexpr unsigned long kBubbleSpan = 10;

void BubbleSort(unsigned long lo, unsigned long hi) {
    for (unsigned long end = hi; end > lo; --end) {
        for (unsigned long k = lo; k < end; ++k) {
            if (sCompare(k, k + 1) > 0) sSwap(k, k + 1);
        }
    }
}

// Hoare's scheme around the element at the middle index. The pivot is
// compared by index, so when an exchange moves it, its index follows it, and
// the side it came from is examined once more. The answer is the pivot's
// final index (one lower when that is hi, so that both parts are non-empty).
// Indexes are unsigned: lo - 1 may wrap, and comes back on the first step.
unsigned long Partition(unsigned long lo, unsigned long hi) {
    unsigned long m = (lo + hi) / 2;
    unsigned long i = lo - 1;
    unsigned long j = hi + 1;
    for (;;) {
        do
            --j;
        while (sCompare(j, m) > 0);
        do
            ++i;
        while (sCompare(i, m) < 0);
        if (i >= j) break;
        m = std::min(std::max(m, i), j);
        sSwap(i, j);
        if (i == m) {
            m = j;
            ++j;
        } else if (j == m) {
            m = i;
            --i;
        }
    }
    return m == hi ? m - 1 : m;
}

// The left part recursively, the right part in the loop.
void Sort(unsigned long lo, unsigned long hi) {
    if (hi - lo <= kBubbleSpan) {
        BubbleSort(lo, hi);
        return;
    }
    while (lo < hi) {
        unsigned long p = Partition(lo, hi);
        Sort(lo, p);
        lo = p + 1;
    }
}

} // namespace

void qsortplusplus(unsigned long n, SortCompareFunc compare, SortSwapFunc swap) {
    if (n == 0) return;
    sCompare = compare;
    sSwap = swap;
    Sort(0, n - 1);
}
