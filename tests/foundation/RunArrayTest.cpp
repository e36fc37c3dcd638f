/*
 * Tests an array that stores a long sequence of numbers as runs, pairs of a count and a value.
 * Edits address single values by a one-based index, and the tests then read the stored runs to see
 * that they were split, grown or merged as needed. The array has two sizes: its own GetNumItems
 * counts values, while the one inherited from CArray counts runs. Further tests follow the notices
 * sent to a dependent object, a split that runs out of memory, and a long series of random edits
 * compared with a plain vector.
 */
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/collections/CRunArray.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<long, long>>; // {count, value}

// The runs as the block holds them: a 32-bit count, then a 32-bit value.
Runs RunsOf(CRunArray& array) {
    Runs runs;
    // The qualified call counts runs; array.GetNumItems() would give the number of values and read
    // past the last run.
    for (long run = 1; run <= array.CArray::GetNumItems(); ++run) {
        SInt32 element[2];
        array.GetArrayItem(element, run);
        runs.emplace_back(element[0], element[1]);
    }
    return runs;
}

struct Notice {
    ChangeReason reason;
    long info;
    bool operator==(const Notice&) const = default;
};

class NoticeLog : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        // The number behind info is copied at once, so the log does not depend on how long the
        // sender keeps it.
        notices.push_back({reason, *static_cast<long*>(info)});
    }
    std::vector<Notice> notices;
};

// Appends one run at a time. Neighbouring entries need different values, since an insert next to
// an equal run makes that run longer instead of adding one.
CRunArray* MakeRuns(const Runs& runs, short blockSize = 4) {
    auto* array = new CRunArray(blockSize);
    for (auto [count, value] : runs)
        array->InsertValue(array->GetNumItems() + 1, value, count);
    return array;
}

} // namespace

TEST(RunArray, SplitThenMergeBack) {
    std::unique_ptr<CRunArray> array(MakeRuns({{10, 0}}));
    // Index 5 lies inside the ten zeros, so four stay in front and five behind. Setting it back
    // makes all three runs equal, and 4 + 1 + 5 gives a single run of 10 again.
    array->SetValue(5, 5);
    EXPECT_EQ(RunsOf(*array), (Runs{{4, 0}, {1, 5}, {5, 0}}));
    EXPECT_EQ(array->CArray::GetNumItems(), 3);
    array->SetValue(5, 0);
    EXPECT_EQ(RunsOf(*array), (Runs{{10, 0}}));
    EXPECT_EQ(array->CArray::GetNumItems(), 1);
}

TEST(RunArray, SetValueCases) {
    struct Case {
        Runs before;
        long index, value;
        Runs after;
    };
    const Case cases[] = {
        {{{2, 3}, {4, 0}}, 1, 3, {{2, 3}, {4, 0}}},                 // unchanged
        {{{2, 3}, {4, 0}}, 3, 3, {{3, 3}, {3, 0}}},                 // joins the run before
        {{{2, 3}, {4, 0}}, 2, 0, {{1, 3}, {5, 0}}},                 // joins the run after
        {{{2, 3}, {1, 0}, {2, 3}}, 3, 3, {{5, 3}}},                 // fills the gap: three runs become one
        {{{2, 3}, {1, 0}, {2, 4}}, 3, 9, {{2, 3}, {1, 9}, {2, 4}}}, // a one-value run takes the value
        {{{4, 1}}, 1, 2, {{1, 2}, {3, 1}}},                         // split at the start
        {{{4, 1}}, 4, 2, {{3, 1}, {1, 2}}},                         // split at the end
    };
    for (const Case& c : cases) {
        std::unique_ptr<CRunArray> array(MakeRuns(c.before));
        array->SetValue(c.index, c.value);
        EXPECT_EQ(RunsOf(*array), c.after) << "index " << c.index << " value " << c.value;
    }
}

TEST(RunArray, InsertValueAppendsOrGrows) {
    std::unique_ptr<CRunArray> array(new CRunArray(4));
    array->InsertValue(1, 7, 3);
    EXPECT_EQ(RunsOf(*array), (Runs{{3, 7}}));
    EXPECT_EQ(array->GetNumItems(), 3);

    std::unique_ptr<CRunArray> other(MakeRuns({{3, 7}}));
    other->InsertValue(4, 9, 1);
    EXPECT_EQ(RunsOf(*other), (Runs{{3, 7}, {1, 9}}));
    array->InsertValue(4, 7, 1);
    EXPECT_EQ(RunsOf(*array), (Runs{{4, 7}}));

    // Position 2 is inside the four sevens: one stays in front of the two new fives and three
    // follow them.
    array->InsertValue(2, 5, 2);
    EXPECT_EQ(RunsOf(*array), (Runs{{1, 7}, {2, 5}, {3, 7}}));
    array->InsertValue(1, 1, 1);
    EXPECT_EQ(RunsOf(*array), (Runs{{1, 1}, {1, 7}, {2, 5}, {3, 7}}));
    // An index outside the array appends. The last run already holds 7, so it grows from 3 to 4.
    array->InsertValue(0, 7, 1);
    EXPECT_EQ(RunsOf(*array), (Runs{{1, 1}, {1, 7}, {2, 5}, {4, 7}}));
}

TEST(RunArray, SumsAndOffsets) {
    std::unique_ptr<CRunArray> array(MakeRuns({{3, 7}}));
    EXPECT_EQ(array->SumRange(1, 3), 21);
    // The range is cut to the values that exist, and a range that ends before it starts sums to 0.
    EXPECT_EQ(array->SumRange(0, 100), 21);
    EXPECT_EQ(array->SumRange(3, 2), 0);
    EXPECT_EQ(array->SumRange(2, 2), 7);
    // FindSum lays the values end to end and answers the index of the one covering an offset: 0 to
    // 6 is the first seven, 7 to 13 the second, 14 to 20 the third. The total, 21, still belongs
    // to the last value, and anything beyond it gives -1.
    const std::pair<long, long> offsets[] = {{0, 1}, {6, 1}, {7, 2}, {14, 3}, {21, 3}, {22, -1}};
    for (auto [offset, index] : offsets)
        EXPECT_EQ(array->FindSum(offset), index) << "offset " << offset;

    EXPECT_EQ(array->FindSum(-1), -1);
}

// A boundary between two values belongs to the second, whether or not the two
// lie in one run; values of 0 cover no offset.
TEST(RunArray, OffsetsAcrossRunBoundaries) {
    std::unique_ptr<CRunArray> mixed(MakeRuns({{2, 10}, {3, 4}, {1, 20}}));
    EXPECT_EQ(mixed->SumRange(2, 5), 10 + 12);
    EXPECT_EQ(mixed->SumRange(1, 6), 52);
    // The six values start at offsets 0, 10, 20, 24, 28 and 32 and end at 52. Offset 31 therefore
    // falls to the fifth value and 32 to the sixth.
    const std::pair<long, long> offsets[] = {{9, 1},  {10, 2}, {19, 2}, {20, 3}, {23, 3}, {24, 4},
                                             {31, 5}, {32, 6}, {51, 6}, {52, 6}, {53, -1}};
    for (auto [offset, index] : offsets)
        EXPECT_EQ(mixed->FindSum(offset), index) << "offset " << offset;

    std::unique_ptr<CRunArray> hidden(MakeRuns({{3, 0}, {2, 10}, {2, 0}}));
    // The three leading zeros take up no space, so offset 0 belongs to the fourth value. Offset 20
    // is the total and goes to the last value, even though that one is 0.
    EXPECT_EQ(hidden->FindSum(0), 4);
    EXPECT_EQ(hidden->FindSum(10), 5);
    EXPECT_EQ(hidden->FindSum(20), 7);
    EXPECT_EQ(hidden->FindSum(21), -1);
}

TEST(RunArray, FindRunAnswersZeroBasedRunsAndMinusOneOutside) {
    std::unique_ptr<CRunArray> array(MakeRuns({{2, 1}, {3, 2}}));
    long run, start;
    // The run number counts from 0, but the start is the one-based index of the run's first value:
    // index 5 lies in run 1, which starts at 3.
    const long cases[][3] = {{0, -1, -1}, {1, 0, 1}, {2, 0, 1}, {3, 1, 3}, {5, 1, 3}, {6, -1, -1}};
    for (auto& c : cases) {
        array->FindRun(c[0], &run, &start);
        EXPECT_EQ(run, c[1]) << "index " << c[0];
        EXPECT_EQ(start, c[2]) << "index " << c[0];
    }
}

TEST(RunArray, DeleteValueShrinksAndMerges) {
    std::unique_ptr<CRunArray> array(MakeRuns({{2, 1}, {1, 2}, {2, 1}}));
    array->DeleteValue(1);
    EXPECT_EQ(RunsOf(*array), (Runs{{1, 1}, {1, 2}, {2, 1}}));
    // Removing the single 2 makes its neighbours touch. Both hold 1, so their counts 1 and 2
    // become one run of 3.
    array->DeleteValue(2);
    EXPECT_EQ(RunsOf(*array), (Runs{{3, 1}}));
    EXPECT_EQ(array->GetNumItems(), 3);
    array->DisposeAll();
    EXPECT_EQ(array->GetNumItems(), 0);
    // In an empty array even offset 0, which is also the total, has no value to belong to.
    EXPECT_EQ(array->FindSum(0), -1);
}

TEST(RunArray, Notices) {
    std::unique_ptr<CRunArray> array(new CRunArray(4));
    NoticeLog log;
    log.DependUpon(array.get());
    array->InsertValue(1, 0, 10);
    array->SetValue(5, 5);
    array->SetValue(5, 5);
    array->DeleteValue(5);
    array->DisposeAll();
    // 'ARR0' and 'ARR1' carry the position of a run that was added or removed. 'RUN0' carries the
    // number of values after the edit, and 'RUN1' the index that was set. The run notices of an
    // edit come before its value notice.
    EXPECT_EQ(log.notices, (std::vector<Notice>{{'ARR0', 1},
                                                {'RUN0', 10},
                                                {'ARR0', 1}, // the front part of the split
                                                {'ARR0', 3}, // the back part
                                                {'RUN1', 5},
                                                {'RUN1', 5}, // nothing changed, still told
                                                {'ARR1', 2}, // the one-value run goes
                                                {'ARR1', 2}, // its neighbours merge
                                                {'RUN0', 9},
                                                {'RUN0', 0}}));
}

TEST(RunArray, FailedSplitLeavesTheRunsAsTheyWere) {
    std::unique_ptr<CRunArray> array(MakeRuns({{10, 0}}, 1));
    NoticeLog log;
    log.DependUpon(array.get());
    // A run takes 8 bytes, two 32-bit numbers, so a block for three runs fails while one for two
    // would still succeed. A split that added its parts one after the other would get halfway
    // before failing.
    SetAllocationFailureThreshold(3 * 8);
    long code = 0;
    try {
        array->SetValue(5, 5);
    } catch (const LException& e) {
        code = e.GetErrorCode();
    }
    try {
        array->InsertValue(5, 5, 1);
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), memFullErr);
    }
    // Lifted before the checks, because the threshold applies to the whole process and the checks
    // allocate memory too.
    SetAllocationFailureThreshold(0);
    EXPECT_EQ(code, memFullErr);
    EXPECT_EQ(RunsOf(*array), (Runs{{10, 0}}));
    EXPECT_EQ(array->GetNumItems(), 10);
    // Dependents must not hear of an edit that did not happen.
    EXPECT_TRUE(log.notices.empty());
}

// Random edits against a plain vector: same values, and the runs stay
// minimal (no empty run, no two neighbours with one value).
TEST(RunArray, RandomEditsMatchAPlainSequence) {
    // The fixed seed gives the same edits in every run, so a reported step can be reached again.
    std::mt19937 random(99);
    CRunArray array(3);
    std::vector<long> model;
    for (int step = 0; step < 3000; ++step) {
        // With just three values, equal neighbours are common and merging is exercised often.
        long value = long(random() % 3);
        long size = long(model.size());
        switch (random() % 3) {
        case 0: {
            // Ranges from 0 to size + 1, one step outside the array at either end.
            long index = long(random() % (size + 2));
            long count = 1 + long(random() % 3);
            array.InsertValue(index, value, count);
            // Repeats the array's rule for the vector: with 4 values, index 2 inserts at offset 1,
            // while 0 and 5 both append at offset 4.
            long at = index >= 1 && index <= size ? index - 1 : size;
            model.insert(model.begin() + at, count, value);
            break;
        }
        case 1:
            // An empty array has no index to pick, and the modulo below would divide by zero.
            if (size > 0) {
                long index = 1 + long(random() % size);
                array.SetValue(index, value);
                model[index - 1] = value;
            }
            break;
        case 2:
            if (size > 0) {
                long index = 1 + long(random() % size);
                array.DeleteValue(index);
                model.erase(model.begin() + index - 1);
            }
            break;
        }
        ASSERT_EQ(array.GetNumItems(), long(model.size()));
        Runs runs = RunsOf(array);
        long total = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            ASSERT_GT(runs[r].first, 0);
            if (r > 0) {
                // Two equal neighbours would mean that an edit missed a merge.
                ASSERT_NE(runs[r].second, runs[r - 1].second) << "step " << step;
            }
            total += runs[r].first;
        }
        ASSERT_EQ(total, long(model.size()));
        ASSERT_EQ(long(runs.size()), array.CArray::GetNumItems()) << "step " << step;
        // Writing the runs out as single values checks their order and contents, which the totals
        // above cannot.
        std::vector<long> expanded;
        for (auto [count, v] : runs)
            expanded.insert(expanded.end(), count, v);
        ASSERT_EQ(expanded, model) << "step " << step;
        if (!model.empty()) {
            long probe = 1 + long(random() % model.size());
            ASSERT_EQ(array.GetValue(probe), model[probe - 1]);
        }
    }
}
