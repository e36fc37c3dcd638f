#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/collections/CArrayIterator.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/collections/CVoidPtrArrayIterator.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/collections/TPtrArray.h"
#include "src/foundation/collections/qsortplusplus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Notice {
    ChangeReason reason;
    long info;
    long info2;
    bool operator==(const Notice&) const = default;
};

// Records the notices of the arrays it depends on.
class NoticeLog : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        ASSERT_NE(info, nullptr);
        auto* values = static_cast<long*>(info);
        notices.push_back({reason, values[0], reason == CArray::kMoved ? values[1] : 0});
    }
    std::vector<Notice> notices;
};

std::vector<long> Contents(CArray& array) {
    std::vector<long> out;
    for (long i = 1; i <= array.GetNumItems(); ++i) {
        long value;
        array.GetArrayItem(&value, i);
        out.push_back(value);
    }
    return out;
}

void Fill(CArray& array, std::initializer_list<long> values) {
    for (long v : values)
        array.Add(&v);
}

int CompareLongs(void* a, void* b) {
    long x = *static_cast<long*>(a), y = *static_cast<long*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

template <typename F> long CodeOf(F&& action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

} // namespace

// ---- CArray: shape

TEST(Array, GrowsAndShrinksABlockAtATime) {
    CArray array(sizeof(long), 4);
    EXPECT_EQ(array.GetSlots(), 0);
    Fill(array, {1, 2, 3, 4});
    EXPECT_EQ(array.GetSlots(), 4);
    Fill(array, {5});
    EXPECT_EQ(array.GetSlots(), 8);
    EXPECT_EQ(GetHandleSize(array.GetItemsHandle()), 9 * long(sizeof(long)));
    array.DeleteItem(5);
    EXPECT_EQ(array.GetSlots(), 8);
    array.DeleteItem(1);
    EXPECT_EQ(array.GetSlots(), 4);
    EXPECT_EQ(Contents(array), (std::vector<long>{2, 3, 4}));
}

TEST(Array, InsertionsAndDeletionsKeepOrder) {
    CArray array(sizeof(long), 2);
    Fill(array, {10, 20, 30});
    long v = 15;
    array.InsertAtIndex(&v, 2);
    v = 5;
    array.InsertAtIndex(&v, 1);
    EXPECT_EQ(Contents(array), (std::vector<long>{5, 10, 15, 20, 30}));
    array.DeleteItem(3);
    array.DeleteItem(4);
    EXPECT_EQ(Contents(array), (std::vector<long>{5, 10, 20}));
}

TEST(Array, InsertPastTheEndAppendsAndSaysWhere) {
    CArray array(sizeof(long), 4);
    NoticeLog log;
    log.DependUpon(&array);
    Fill(array, {1, 2});
    long v = 9;
    array.InsertAtIndex(&v, array.GetNumItems() + 5);
    EXPECT_EQ(Contents(array), (std::vector<long>{1, 2, 9}));
    EXPECT_EQ(log.notices.back(), (Notice{'ARR0', 3, 0}));
}

TEST(Array, InsertBeforeTheFirstIndexIsRefused) {
    CArray array(sizeof(long), 4);
    Fill(array, {1, 2});
    long v = 9;
    EXPECT_EQ(CodeOf([&] { array.InsertAtIndex(&v, 0); }), paramErr);
    EXPECT_EQ(CodeOf([&] { array.InsertAtIndex(&v, -3); }), paramErr);
    EXPECT_EQ(Contents(array), (std::vector<long>{1, 2}));
}

TEST(Array, MovesInBothDirections) {
    CArray array(sizeof(long), 4);
    NoticeLog log;
    log.DependUpon(&array);
    Fill(array, {1, 2, 3, 4, 5});
    log.notices.clear();
    array.MoveItemToIndex(2, 4);
    EXPECT_EQ(Contents(array), (std::vector<long>{1, 3, 4, 2, 5}));
    array.MoveItemToIndex(5, 1);
    EXPECT_EQ(Contents(array), (std::vector<long>{5, 1, 3, 4, 2}));
    array.MoveItemToIndex(3, 3);
    EXPECT_EQ(log.notices, (std::vector<Notice>{{'ARR2', 2, 4}, {'ARR2', 5, 1}}));
}

TEST(Array, EveryChangeIsAnnouncedWithItsIndex) {
    auto* array = new CArray(sizeof(long), 4);
    NoticeLog log;
    log.DependUpon(array);
    Fill(*array, {7, 8, 9});
    long v = 1;
    array->SetArrayItem(&v, 2);
    array->Swap(1, 3);
    array->DeleteItem(2);
    EXPECT_EQ(Contents(*array), (std::vector<long>{9, 7}));
    delete array;
    EXPECT_EQ(log.notices, (std::vector<Notice>{{'ARR0', 1, 0},
                                                {'ARR0', 2, 0},
                                                {'ARR0', 3, 0},
                                                {'ARR4', 2, 0},
                                                {'ARR4', 1, 0},
                                                {'ARR4', 3, 0},
                                                {'ARR1', 2, 0},
                                                {'ARR3', 0, 0}}));
    EXPECT_EQ(log.GetProviders(), nullptr);
}

TEST(Array, SearchFindsTheFirstEqualOrNone) {
    CArray array(sizeof(long), 4);
    Fill(array, {4, 6, 6, 8});
    long wanted = 6;
    EXPECT_EQ(array.Search(&wanted, CompareLongs), 2);
    wanted = 5;
    EXPECT_EQ(array.Search(&wanted, CompareLongs), -1);
    EXPECT_EQ(HGetState(array.GetItemsHandle()) & (1 << kHandleLockedBit), 0);
}

TEST(Array, FailedGrowthRaisesAndKeepsTheArray) {
    CArray array(1000, 4);
    std::vector<char> item(1000, 'x');
    for (int i = 0; i < 4; ++i)
        array.Add(item.data());
    SetAllocationFailureThreshold(5000);
    long code = CodeOf([&] { array.Add(item.data()); });
    SetAllocationFailureThreshold(0);
    EXPECT_EQ(code, memFullErr);
    EXPECT_EQ(array.GetNumItems(), 4);
    EXPECT_EQ(array.GetSlots(), 4);
}

TEST(Array, CopyHasTheElementsButNoLinks) {
    CArray array(sizeof(long), 4);
    NoticeLog log;
    log.DependUpon(&array);
    Fill(array, {3, 1, 2});
    CArray* copy = array.Copy();
    EXPECT_EQ(Contents(*copy), (std::vector<long>{3, 1, 2}));
    EXPECT_EQ(copy->GetDependents(), nullptr);
    EXPECT_NE(copy->GetItemsHandle(), array.GetItemsHandle());
    long v = 0;
    copy->SetArrayItem(&v, 1);
    EXPECT_EQ(Contents(array), (std::vector<long>{3, 1, 2}));
    delete copy;
}

// ---- CArray: iterators

TEST(Array, IteratorSurvivesDeletionsAndInsertions) {
    struct Case {
        const char* name;
        void (*change)(CArray&);
    };
    const Case cases[] = {
        {"delete before", [](CArray& a) { a.DeleteItem(2); }},
        {"insert at front",
         [](CArray& a) {
             long v = 99;
             a.InsertAtIndex(&v, 1);
         }},
        {"delete the item last returned", [](CArray& a) { a.DeleteItem(3); }},
        {"insert at the item last returned",
         [](CArray& a) {
             long v = 99;
             a.InsertAtIndex(&v, 3);
         }},
    };
    for (const Case& c : cases) {
        CArray array(sizeof(long), 4);
        Fill(array, {1, 2, 3, 4, 5});
        CArrayIterator walk(&array, 0);
        long item = 0;
        for (int i = 0; i < 3; ++i)
            walk.Next(&item);
        ASSERT_EQ(item, 3);
        c.change(array);
        ASSERT_TRUE(walk.Next(&item)) << c.name;
        EXPECT_EQ(item, 4) << c.name;
    }
}

TEST(Array, ItemInsertedBehindTheIteratorIsReached) {
    CArray array(sizeof(long), 4);
    Fill(array, {1, 2});
    CArrayIterator walk(&array, 0);
    std::vector<long> seen;
    long item;
    while (walk.Next(&item)) {
        seen.push_back(item);
        if (item == 1) Fill(array, {3});
    }
    EXPECT_EQ(seen, (std::vector<long>{1, 2, 3}));
}

TEST(Array, SeveralIteratorsAreAllRepaired) {
    CArray array(sizeof(long), 4);
    Fill(array, {1, 2, 3, 4});
    CArrayIterator first(&array, 1), second(&array, 2), third(&array, -1);
    array.DeleteItem(1);
    long item;
    ASSERT_TRUE(first.Next(&item));
    EXPECT_EQ(item, 2);
    ASSERT_TRUE(second.Next(&item));
    EXPECT_EQ(item, 3);
    EXPECT_FALSE(third.Next(&item));
}

TEST(Array, DestroyingTheArrayDetachesItsIterators) {
    auto* array = new CArray(sizeof(long), 4);
    Fill(*array, {1, 2, 3});
    CArrayIterator a(array, 0), b(array, 1);
    delete array;
    long item;
    EXPECT_FALSE(a.Next(&item));
    EXPECT_FALSE(b.Next(&item));
    EXPECT_EQ(a.GetArray(), nullptr);
    EXPECT_EQ(b.GetPosition(), 0);
}

TEST(Array, IteratorLeavingFirstUnlinksOnlyItself) {
    CArray array(sizeof(long), 4);
    Fill(array, {1, 2, 3});
    CArrayIterator stays(&array, 0);
    { CArrayIterator leaves(&array, 0); }
    array.DeleteItem(1);
    long item;
    ASSERT_TRUE(stays.Next(&item));
    EXPECT_EQ(item, 2);
}

// ---- Sorting

namespace {
std::vector<int> sValues;
std::vector<std::pair<unsigned long, unsigned long>> sSwaps;
int CompareValues(unsigned long i, unsigned long j) {
    return sValues[i] < sValues[j] ? -1 : sValues[i] > sValues[j];
}
void SwapValues(unsigned long i, unsigned long j) {
    sSwaps.emplace_back(i, j);
    std::swap(sValues[i], sValues[j]);
}
} // namespace

// Worked by hand: the first partition picks index 5 (value 6) and the pivot
// itself is exchanged twice, once from the left (it moves to 11) and once
// from the right (back to 6); the right part 7..11 is partitioned the same
// way, and what remains of it is bubbled.
TEST(Sort, SwapSequenceFollowsThePivot) {
    sValues = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5};
    sSwaps.clear();
    qsortplusplus(sValues.size(), CompareValues, SwapValues);
    EXPECT_EQ(sSwaps, (std::vector<std::pair<unsigned long, unsigned long>>{
                          {5, 11}, {6, 11}, {9, 11}, {10, 11}, {8, 9}, {7, 8}}));
    EXPECT_TRUE(std::is_sorted(sValues.begin(), sValues.end()));
}

TEST(Sort, ElevenElementsAreBubbled) {
    sValues = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    sSwaps.clear();
    qsortplusplus(sValues.size(), CompareValues, SwapValues);
    EXPECT_EQ(sSwaps.size(), 55u);
    for (auto [i, j] : sSwaps)
        EXPECT_EQ(j, i + 1);
    EXPECT_TRUE(std::is_sorted(sValues.begin(), sValues.end()));
}

TEST(Sort, SortsAnyInput) {
    std::mt19937 random(1234);
    for (unsigned long n = 0; n < 300; ++n) {
        for (int spread : {2, 10, 1000}) {
            sValues.resize(n);
            for (int& v : sValues)
                v = int(random() % spread);
            std::vector<int> expected = sValues;
            std::sort(expected.begin(), expected.end());
            qsortplusplus(n, CompareValues, SwapValues);
            ASSERT_EQ(sValues, expected) << "n " << n << " spread " << spread;
        }
    }
    for (unsigned long n : {12ul, 50ul, 257ul}) {
        for (int order : {0, 1}) {
            sValues.resize(n);
            for (unsigned long i = 0; i < n; ++i)
                sValues[i] = order ? int(n - i) : int(i);
            qsortplusplus(n, CompareValues, SwapValues);
            ASSERT_TRUE(std::is_sorted(sValues.begin(), sValues.end()));
        }
    }
}

TEST(Sort, ArraySortAnnouncesEachExchangeTwice) {
    CArray array(sizeof(long), 4);
    Fill(array, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5});
    NoticeLog log;
    log.DependUpon(&array);
    array.SortArray(CompareLongs);
    EXPECT_EQ(Contents(array), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    std::vector<long> changed;
    for (const Notice& n : log.notices) {
        EXPECT_EQ(n.reason, 'ARR4');
        changed.push_back(n.info);
    }
    EXPECT_EQ(changed, (std::vector<long>{6, 12, 7, 12, 10, 12, 11, 12, 9, 10, 8, 9}));
    EXPECT_EQ(HGetState(array.GetItemsHandle()) & (1 << kHandleLockedBit), 0);
}

// ---- CVoidPtrArray

namespace {
int sObjects[8];
void* P(int i) {
    return &sObjects[i];
}

std::vector<void*> Pointers(CVoidPtrArray& array) {
    std::vector<void*> out;
    for (long i = 1; i <= array.GetNumItems(); ++i)
        out.push_back(array.NthItem(i));
    return out;
}

CVoidPtrArray* sWalked = nullptr;
void RemoveSelf(void* item) {
    sWalked->Remove(item);
}
void AddMore(void* item) {
    sWalked->Add(item);
}
void Throw(void*) {
    LException::Throw(-1);
}
unsigned char IsSecondOrThird(void* item, void*) {
    return item == P(2) || item == P(3);
}
} // namespace

TEST(PtrArray, HoldsPointersThemselves) {
    CVoidPtrArray array(3);
    EXPECT_EQ(array.GetElementSize(), long(sizeof(void*)));
    array.Add(P(1));
    array.Add(P(2));
    array.SetArrayItem(P(3), 2);
    void* item = nullptr;
    array.GetArrayItem(&item, 2);
    EXPECT_EQ(item, P(3));
    EXPECT_EQ(array.FirstItem(), P(1));
    EXPECT_EQ(array.LastItem(), P(3));
    EXPECT_EQ(array.NthItem(0), nullptr);
    EXPECT_EQ(array.NthItem(3), nullptr);
}

TEST(PtrArray, ListOperations) {
    CVoidPtrArray array(3);
    array.Add(P(1));
    array.Add(P(2));
    array.Add(P(3));
    EXPECT_EQ(array.Offset(P(2)), 1);
    EXPECT_EQ(array.FindIndex(P(2)), 2);
    EXPECT_EQ(array.Offset(P(5)), -1);
    EXPECT_EQ(array.FindIndex(P(5)), 0);
    EXPECT_TRUE(array.Includes(P(3)));

    array.InsertAfter(P(4), P(5));
    EXPECT_EQ(Pointers(array), (std::vector<void*>{P(1), P(4), P(2), P(3)}));
    array.InsertAfter(P(6), P(3));
    EXPECT_EQ(array.LastItem(), P(6));
    array.InsertAt(P(0), 1);
    EXPECT_EQ(array.FirstItem(), P(0));

    array.BringFront(P(3));
    EXPECT_EQ(Pointers(array), (std::vector<void*>{P(3), P(0), P(1), P(4), P(2), P(6)}));
    array.BringFront(P(3));
    array.BringFront(P(7));
    EXPECT_EQ(array.FirstItem(), P(3));

    array.Remove(P(4));
    array.Remove(P(7));
    EXPECT_EQ(Pointers(array), (std::vector<void*>{P(3), P(0), P(1), P(2), P(6)}));

    CVoidPtrArray empty(3);
    empty.InsertAfter(P(1), P(2));
    EXPECT_EQ(Pointers(empty), (std::vector<void*>{P(1)}));
}

TEST(PtrArray, WalkCannotChangeTheArray) {
    CVoidPtrArray array(3);
    for (int i = 1; i <= 4; ++i)
        array.Add(P(i));
    NoticeLog log;
    log.DependUpon(&array);
    sWalked = &array;
    array.DoForEach(RemoveSelf);
    array.DoForEach(AddMore);
    EXPECT_EQ(Pointers(array), (std::vector<void*>{P(1), P(2), P(3), P(4)}));
    EXPECT_TRUE(log.notices.empty());
    array.Remove(P(1));
    EXPECT_EQ(array.GetNumItems(), 3);
}

TEST(PtrArray, LockIsRestoredWhenTheWalkThrows) {
    CVoidPtrArray array(3);
    array.Add(P(1));
    array.SetLockChanges(false);
    EXPECT_EQ(CodeOf([&] { array.DoForEach(Throw); }), -1);
    EXPECT_FALSE(array.SetLockChanges(false));

    // An outer lock stays in place after an inner walk.
    array.SetLockChanges(true);
    array.DoForEach([](void*) {});
    EXPECT_TRUE(array.SetLockChanges(false));
}

TEST(PtrArray, FindsFromEitherEnd) {
    CVoidPtrArray array(3);
    for (int i = 1; i <= 4; ++i)
        array.Add(P(i));
    EXPECT_EQ(array.FindItem1(IsSecondOrThird, nullptr), P(2));
    EXPECT_EQ(array.LastSuccess1(IsSecondOrThird, nullptr), P(3));
    EXPECT_EQ(array.FirstSuccess([](void* item) -> unsigned char { return item == P(4); }), P(4));
    EXPECT_EQ(array.FindItem([](void*) -> unsigned char { return false; }), nullptr);
    long sum = 0;
    array.DoForEach1(
        [](void* item, void* data) { *static_cast<long*>(data) += static_cast<int*>(item) - sObjects; },
        &sum);
    EXPECT_EQ(sum, 10);
}

TEST(PtrArray, CopyAndConcatenateLists) {
    CVoidPtrArray a(3), b(3);
    a.Add(P(1));
    a.Add(P(2));
    b.Add(P(3));
    ConcatLists(&a, &b);
    CVoidPtrArray* copy = CopyList(&a);
    EXPECT_EQ(Pointers(*copy), (std::vector<void*>{P(1), P(2), P(3)}));
    EXPECT_EQ(copy->GetBlockSize(), 3);
    delete copy;
    CVoidPtrArray* same = a.Copy();
    EXPECT_EQ(Pointers(*same), Pointers(a));
    delete same;
}

TEST(PtrArray, IteratorGivesPointers) {
    CVoidPtrArray array(3);
    array.Add(P(1));
    array.Add(P(2));
    CVoidPtrArrayIterator walk(&array, 0);
    void* item;
    std::vector<void*> seen;
    while (walk.Next(&item))
        seen.push_back(item);
    EXPECT_EQ(seen, (std::vector<void*>{P(1), P(2)}));
}

// ---- Typed arrays that own their elements

namespace {
class Element;
using ElementArray = TOwningPtrArray<Element>;

class Element {
public:
    Element(ElementArray* home, int& deleted) : fHome(home), fDeleted(deleted) {}
    virtual ~Element() {
        ++fDeleted;
        fHome->Remove(this);
    }

private:
    ElementArray* fHome;
    int& fDeleted;
};
} // namespace

TEST(TypedArray, DisposeItemsDeletesEveryElementAndEmpties) {
    ElementArray array(2);
    int deleted = 0;
    for (int i = 0; i < 5; ++i)
        array.Add(new Element(&array, deleted));
    EXPECT_EQ(array.GetSlots(), 6);
    NoticeLog log;
    log.DependUpon(&array);
    array.DisposeItems();
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(array.GetNumItems(), 0);
    EXPECT_EQ(array.GetSlots(), 2);
    EXPECT_EQ(log.notices,
              (std::vector<Notice>{
                  {'ARR1', 1, 0}, {'ARR1', 2, 0}, {'ARR1', 3, 0}, {'ARR1', 4, 0}, {'ARR1', 5, 0}}));
}

TEST(TypedArray, DisposeAllDeletesTheArrayToo) {
    auto* array = new ElementArray(3);
    int deleted = 0;
    array->Add(new Element(array, deleted));
    array->Add(new Element(array, deleted));
    Element* first = array->FirstItem();
    EXPECT_NE(first, nullptr);
    array->DisposeAll();
    EXPECT_EQ(deleted, 2);
}

TEST(TypedArray, CopyKeepsTheClass) {
    TPtrArray<CCollaborator> array(3);
    CCollaborator a;
    array.Add(&a);
    TPtrArray<CCollaborator>* copy = array.Copy();
    EXPECT_EQ(copy->NthItem(1), &a);
    delete copy;
}
