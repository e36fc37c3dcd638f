// The array of pointers, with list-style operations. Pointers compare by
// identity. Add and SetArrayItem take the pointer itself (the CArray forms
// take the address of the element); GetArrayItem still fills a pointer
// variable through its address.
//
// The walks (DoForEach, FindItem and their relatives) lock the array's shape
// for their duration and put the previous lock back afterwards, also when
// the function called throws: a function called from a walk can neither
// insert into nor delete from the array walked.
#pragma once

#include "src/foundation/collections/CArray.h"

class CVoidPtrArray : public CArray {
public:
    using Action = void (*)(void* item);
    using Action1 = void (*)(void* item, void* data);
    using Test = unsigned char (*)(void* item);
    using Test1 = unsigned char (*)(void* item, void* data);

    explicit CVoidPtrArray(short blockSize);
    CVoidPtrArray(const CVoidPtrArray& other) = default;

    CVoidPtrArray* Copy() override;
    void Add(void* item) override;
    void SetArrayItem(void* item, long index) override;

    void InsertAt(void* item, long index);
    // Behind after; behind the first item when after is absent.
    void InsertAfter(void* item, void* after);
    // Deletes the first occurrence, if any.
    void Remove(void* item);
    bool Includes(void* item) const;
    // 0-based position of the first occurrence, -1 when absent.
    long Offset(void* item) const;
    // 1-based index of the first occurrence, 0 when absent.
    long FindIndex(void* item) const;
    void BringFront(void* item);

    // Null outside 1..count.
    void* FirstItem() const;
    void* LastItem() const;
    void* NthItem(long index) const;

    void DoForEach(Action action);
    void DoForEach1(Action1 action, void* data);
    // The first item for which the test answers true; null when none.
    void* FindItem(Test test);
    void* FirstSuccess(Test test) { return FindItem(test); }
    void* FindItem1(Test1 test, void* data);
    void* FirstSuccess1(Test1 test, void* data) { return FindItem1(test, data); }
    // As FirstSuccess1, searching from the last item backwards.
    void* LastSuccess1(Test1 test, void* data);

protected:
    void* ItemAt(long index) const;
};

// A new array (block size 3, the caller's) with the same pointers in order.
CVoidPtrArray* CopyList(CVoidPtrArray* list);
// Appends src's pointers to dst in order.
void ConcatLists(CVoidPtrArray* dst, CVoidPtrArray* src);
