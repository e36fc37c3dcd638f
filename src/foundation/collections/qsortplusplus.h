// An index-based quicksort: the caller's functions compare and swap elements
// by their 0-based indexes, so any container can be sorted in place and every
// exchange is visible to the caller. Ranges of at most 11 elements are bubble
// sorted. Not reentrant: the two functions are kept in file-wide variables
// for the duration of a sort.
#pragma once

using SortCompareFunc = int (*)(unsigned long i, unsigned long j);
using SortSwapFunc = void (*)(unsigned long i, unsigned long j);

// Sorts indexes 0..n-1 ascending by compare (negative, zero, positive).
void qsortplusplus(unsigned long n, SortCompareFunc compare, SortSwapFunc swap);
