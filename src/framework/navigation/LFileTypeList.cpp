/*
 * Builds the type list on the first request and keeps the handle for later ones. The destructor
 * disposes of it, so the list must outlive its use.
 */
#include "src/framework/navigation/LFileTypeList.h"

#include "base/MacMemory.h"

#include <cstddef>
#include <cstring>

LFileTypeList::~LFileTypeList() {
    if (fHandle) DisposeHandle(fHandle);
}

NavTypeListHandle LFileTypeList::TypeListHandle() const {
    if (fTypes.empty()) return nullptr;
    if (!fHandle) {
        // Two types take the bytes before osType plus 2 * 4.
        fHandle = NewHandleClear(Size(offsetof(NavTypeList, osType) + fTypes.size() * sizeof(OSType)));
        if (!fHandle) return nullptr;
        auto* list = reinterpret_cast<NavTypeList*>(*fHandle);
        list->componentSignature = kNavGenericSignature;
        list->osTypeCount = short(fTypes.size());
        std::memcpy(*fHandle + offsetof(NavTypeList, osType), fTypes.data(), fTypes.size() * sizeof(OSType));
    }
    return reinterpret_cast<NavTypeListHandle>(fHandle);
}
