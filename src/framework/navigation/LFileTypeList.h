// The file types a file dialog offers, in the Navigation Services' type
// list form. No types stands for every type.
#pragma once

#include "base/MacTypes.h"
#include "carbon/navigation/Navigation.h"

#include <initializer_list>
#include <vector>

class LFileTypeList {
public:
    LFileTypeList() = default;
    explicit LFileTypeList(OSType type) : fTypes{type} {}
    LFileTypeList(std::initializer_list<OSType> types) : fTypes(types) {}
    explicit LFileTypeList(std::vector<OSType> types) : fTypes(std::move(types)) {}
    ~LFileTypeList();
    LFileTypeList(const LFileTypeList& other) : fTypes(other.fTypes) {}
    LFileTypeList& operator=(const LFileTypeList&) = delete;

    SInt16 NumberOfTypes() const { return SInt16(fTypes.size()); }
    // The list as a handle the list keeps; null for every type.
    NavTypeListHandle TypeListHandle() const;

private:
    std::vector<OSType> fTypes;
    mutable Handle fHandle = nullptr;
};
