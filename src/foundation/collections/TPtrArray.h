// The typed pointer arrays: a CVoidPtrArray that names its element class.
// Each framework class that keeps such a list adds its name in one line,
//   using CPtrArray_CView = TOwningPtrArray<CView>;
// TPtrArray only names the class; TOwningPtrArray can also delete its
// elements, through their virtual destructors.
#pragma once

#include "src/foundation/collections/CVoidPtrArray.h"

#include <type_traits>

template <class T> class TPtrArray : public CVoidPtrArray {
public:
    explicit TPtrArray(short blockSize) : CVoidPtrArray(blockSize) {}
    TPtrArray(const TPtrArray& other) = default;

    // Same class, same pointers, no links.
    TPtrArray* Copy() override { return new TPtrArray(*this); }

    T* FirstItem() const { return static_cast<T*>(CVoidPtrArray::FirstItem()); }
    T* LastItem() const { return static_cast<T*>(CVoidPtrArray::LastItem()); }
    T* NthItem(long index) const { return static_cast<T*>(CVoidPtrArray::NthItem(index)); }
};

template <class T> class TOwningPtrArray : public TPtrArray<T> {
public:
    explicit TOwningPtrArray(short blockSize) : TPtrArray<T>(blockSize) {}
    TOwningPtrArray(const TOwningPtrArray& other) = default;

    TOwningPtrArray* Copy() override { return new TOwningPtrArray(*this); }

    // Deletes every element and empties the array. Each slot is cleared before
    // its object goes, so an object that removes itself from this array in
    // its destructor finds nothing to remove; the slots are compacted only at
    // the end.
    void DisposeItems() {
        static_assert(std::has_virtual_destructor_v<T>, "elements are deleted through their base");
        for (long index = 1; index <= this->fNumItems; ++index) {
            void* item = this->ItemAt(index);
            void* none = nullptr;
            this->Store(&none, index);
            delete static_cast<T*>(item);
            this->BroadcastChange(CArray::kDeleted, &index);
        }
        this->fNumItems = 0;
        if (this->GetBlockSize() < this->GetSlots()) this->Resize(this->GetBlockSize());
    }

    // DisposeItems, then the array itself.
    void DisposeAll() {
        DisposeItems();
        delete this;
    }
};
