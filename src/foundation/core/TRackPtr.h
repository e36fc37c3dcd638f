// A counted pointer to a CRack object: each non-null TRackPtr accounts for one
// reference of its object.
#pragma once

#include "src/foundation/core/CRack.h"

#include <utility>

template <typename T> class TRackPtr {
public:
    TRackPtr() = default;
    TRackPtr(std::nullptr_t) {}
    // Takes one reference of the object (a new object's first).
    explicit TRackPtr(T* object) : fObject(object) { Acquire(); }
    TRackPtr(const TRackPtr& other) : fObject(other.fObject) { Acquire(); }
    template <typename U> TRackPtr(const TRackPtr<U>& other) : fObject(other.get()) { Acquire(); }
    TRackPtr(TRackPtr&& other) noexcept : fObject(std::exchange(other.fObject, nullptr)) {}
    ~TRackPtr() { Release(); }

    TRackPtr& operator=(TRackPtr other) noexcept {
        std::swap(fObject, other.fObject);
        return *this;
    }

    T* get() const { return fObject; }
    T* operator->() const { return fObject; }
    T& operator*() const { return *fObject; }
    explicit operator bool() const { return fObject != nullptr; }
    bool operator==(const TRackPtr& other) const { return fObject == other.fObject; }

    // Drops the reference; the pointer becomes null.
    void reset() { Release(); }

private:
    void Acquire() {
        if (fObject) CRack::AtomicAdd32(1, &Count());
    }
    void Release() {
        if (!fObject) return;
        T* object = std::exchange(fObject, nullptr);
        if (CRack::AtomicAdd32(-1, &static_cast<CRack*>(object)->fCount) <= 0) object->Delete();
    }
    volatile SInt32& Count() const { return static_cast<CRack*>(fObject)->fCount; }

    T* fObject = nullptr;
};
