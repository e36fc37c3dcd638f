// Deletes an object at the end of a scope unless it was given away.
#pragma once

template <typename T> class StDeleter {
public:
    explicit StDeleter(T* object) : fOwned(object != nullptr), fObject(object) {}
    ~StDeleter() {
        if (fOwned) delete fObject;
    }
    StDeleter(const StDeleter&) = delete;
    StDeleter& operator=(const StDeleter&) = delete;

    T* Get() const { return fObject; }
    T* operator->() const { return fObject; }
    // The caller takes the object over.
    T* Release() {
        fOwned = false;
        return fObject;
    }

private:
    bool fOwned;
    T* fObject;
};
