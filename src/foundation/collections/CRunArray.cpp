#include "src/foundation/collections/CRunArray.h"

#include "base/MacTypes.h"

#include <algorithm>

namespace {
// A run as the block holds it.
struct RunElement {
    SInt32 count;
    SInt32 value;
};
constexpr long kRunSize = sizeof(RunElement);
static_assert(kRunSize == 8);
} // namespace

CRunArray::CRunArray(short blockSize) : CArray(kRunSize, blockSize) {}

CRunArray* CRunArray::Copy() {
    return new CRunArray(*this);
}

long CRunArray::GetNumItems() const {
    return fNumValues;
}

void CRunArray::FindRun(long index, long* run, long* start) {
    long first = -1;
    long holding = index >= 1 && index <= fNumValues ? RunHolding(index, &first) : 0;
    *run = holding > 0 ? holding - 1 : -1;
    *start = holding > 0 ? first : -1;
}

long CRunArray::RunHolding(long index, long* start) {
    long total = 0;
    for (long run = 1; run <= fNumItems; ++run) {
        long count = GetRun(run).count;
        if (total + count >= index) {
            *start = total + 1;
            return run;
        }
        total += count;
    }
    return 0;
}

long CRunArray::GetValue(long index) {
    long start;
    long run = RunHolding(index, &start);
    return index >= 1 && run > 0 ? GetRun(run).value : 0;
}

// Joins the value to a neighbouring run that already holds it where it can,
// else splits its run around it.
void CRunArray::SetValue(long index, long value) {
    long start;
    long run = index >= 1 ? RunHolding(index, &start) : 0;
    if (run > 0) {
        Run holding = GetRun(run);
        long last = start + holding.count - 1;
        if (holding.value == value) {
            // nothing to change
        } else if (run > 1 && index == start && GetRun(run - 1).value == value) {
            GrowRun(run - 1, 1);
            ShrinkOrDeleteRun(run);
        } else if (run < fNumItems && index == last && GetRun(run + 1).value == value) {
            GrowRun(run + 1, 1);
            ShrinkOrDeleteRun(run);
        } else if (holding.count == 1) {
            PutRun(run, {1, value});
        } else {
            ReserveRuns(2);
            if (index > start) {
                InsertRun(run, index - start, holding.value);
                ++run;
            }
            if (index < last) InsertRun(run + 1, last - index, holding.value);
            PutRun(run, {1, value});
        }
    }
    BroadcastChange(kValueSet, &index);
}

// Outside 1..number of values the value is appended. Room for the runs a
// split may need is made first, so a failed allocation leaves the array as it
// was.
void CRunArray::InsertValue(long index, long value, long count) {
    if (count < 1) return;
    ReserveRuns(2);
    if (index < 1 || index > fNumValues) {
        AppendValue(value);
        index = fNumValues + 1;
    } else {
        long start;
        GrowRun(RunHolding(index, &start), 1);
        SetValue(index, value);
    }
    if (count > 1) {
        long start;
        GrowRun(RunHolding(index, &start), count - 1);
    }
    fNumValues += count;
    long numValues = fNumValues;
    BroadcastChange(kValuesChanged, &numValues);
}

void CRunArray::DeleteValue(long index) {
    long start;
    long run = index >= 1 && index <= fNumValues ? RunHolding(index, &start) : 0;
    if (run == 0) return;
    ShrinkOrDeleteRun(run);
    --fNumValues;
    long numValues = fNumValues;
    BroadcastChange(kValuesChanged, &numValues);
}

void CRunArray::DisposeAll() {
    Resize(0);
    fNumValues = 0;
    long numValues = 0;
    BroadcastChange(kValuesChanged, &numValues);
}

long CRunArray::SumRange(long first, long last) {
    first = std::max(first, 1L);
    last = std::min(last, fNumValues);
    if (last < first) return 0;
    long sum = 0;
    long runStart = 1;
    for (long run = 1; run <= fNumItems && runStart <= last; ++run) {
        Run contents = GetRun(run);
        long runEnd = runStart + contents.count - 1;
        long inside = std::min(last, runEnd) - std::max(first, runStart) + 1;
        if (inside > 0) sum += inside * contents.value;
        runStart = runEnd + 1;
    }
    return sum;
}

// Value k covers the offsets from the sum of the values before it up to that
// sum plus its value minus 1, wherever the runs begin and end; values of 0
// cover nothing. An offset equal to the total gives the last value.
long CRunArray::FindSum(long offset) {
    if (offset < 0) return -1;
    long sum = 0;
    long lastIndex = 0;
    for (long run = 1; run <= fNumItems; ++run) {
        Run contents = GetRun(run);
        sum += contents.count * contents.value;
        lastIndex += contents.count;
        if (offset < sum) return lastIndex - (sum - offset - 1) / contents.value;
    }
    return offset == sum && fNumValues > 0 ? fNumValues : -1;
}

void CRunArray::InsertRun(long run, long count, long value) {
    RunElement element{SInt32(count), SInt32(value)};
    InsertAtIndex(&element, run);
}

// The runs on either side of the one removed may now hold the same value:
// they become one.
void CRunArray::DeleteRun(long run) {
    DeleteItem(run);
    if (run > 1 && run <= fNumItems) {
        Run before = GetRun(run - 1);
        Run after = GetRun(run);
        if (before.value == after.value) {
            GrowRun(run - 1, after.count);
            DeleteItem(run);
        }
    }
}

CRunArray::Run CRunArray::GetRun(long run) {
    RunElement element;
    Retrieve(&element, run);
    return {element.count, element.value};
}

void CRunArray::PutRun(long run, const Run& contents) {
    RunElement element{SInt32(contents.count), SInt32(contents.value)};
    Store(&element, run);
}

void CRunArray::GrowRun(long run, long by) {
    Run contents = GetRun(run);
    contents.count += by;
    PutRun(run, contents);
}

void CRunArray::ShrinkOrDeleteRun(long run) {
    Run contents = GetRun(run);
    if (contents.count == 1) {
        DeleteRun(run);
    } else {
        --contents.count;
        PutRun(run, contents);
    }
}

void CRunArray::ReserveRuns(long extra) {
    while (GetSlots() < fNumItems + extra)
        MoreSlots();
}

void CRunArray::AppendValue(long value) {
    if (fNumItems > 0 && GetRun(fNumItems).value == value)
        GrowRun(fNumItems, 1);
    else
        InsertRun(fNumItems + 1, 1, value);
}
