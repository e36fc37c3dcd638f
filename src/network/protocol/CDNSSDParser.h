// A list of named items in the layout of a DNS-SD text record: each item is
// one character whose code is the item's length (1 to 127), then
// "name=value". Lengths count UTF-16 units; the whole text is at most 65535 of
// them. Names need not be unique: every look-up takes the first match.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class CDNSSDParser {
public:
    class Tuple {
    public:
        Tuple() = default;
        Tuple(const TCFString& name, const TCFString& value) : fName(name), fValue(value) {}
        // Splits at the first "="; without one the name is empty and the
        // value is the whole item.
        explicit Tuple(const TCFString& item);

        const TCFString& GetName() const { return fName; }
        const TCFString& GetValue() const { return fValue; }
        // "name=value", or empty for an item without a name.
        TCFString Format() const;

    private:
        TCFString fName;
        TCFString fValue;
    };

    static constexpr long kLongestItem = 127;
    static constexpr long kLongestList = 65535;

    CDNSSDParser() = default;
    // Never fails: a truncated last item is dropped.
    explicit CDNSSDParser(const TCFString& encoded);

    // Throws -50 for an item of 128 units or more, or a list past 65535.
    TCFString Format() const;
    TCFString FindValue(const TCFString& name, const TCFString& defaultValue) const;
    // An empty value reads as 0; a value that is not entirely a number, or no
    // item, gives the default.
    int FindIntValue(const TCFString& name, int defaultValue) const;
    Tuple GetTuple(long index) const { return fTuples[size_t(index)]; }
    long GetCount() const { return long(fTuples.size()); }
    void Append(const Tuple& tuple) { fTuples.push_back(tuple); }
    void Append(const char* name, const TCFString& value);

    CDNSSDParser operator+(const CDNSSDParser& other) const;

    // The first item of that name read as an integer; unlike FindIntValue an
    // empty value gives the default.
    static long ExtractInt(const CDNSSDParser& list, const TCFString& name, long defaultValue);

private:
    const Tuple* Find(const TCFString& name) const;

    std::vector<Tuple> fTuples;
};
