// The names one directory of an ISO volume has given out, compared ignoring
// case as the systems that read the volume do. A name that clashes is
// numbered (1, 2, ...) until it no longer does; the set remembers where the
// numbering of each clashing name stopped, so that the next entry with the
// same name goes on from there instead of trying every taken number again.
// Names are only ever added, so the numbers passed stay taken, and n names
// cost about n log n comparisons.
#pragma once

#include "src/foundation/text/TCFString.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

class ISONamesInUse {
public:
    // A name and its length class: names of different classes never clash
    // (the Mac final names, which clash only at the same byte length).
    struct Name {
        TCFString text;
        long lengthClass = 0;
    };
    using Numbered = std::function<Name(unsigned long number)>;

    bool Contains(const Name& name) const;
    void Add(const Name& name);

    // The first of name, numbered(1), numbered(2), ... that is not in use,
    // added to the set; gives its number (0 for the name itself).
    unsigned long AddUnique(const Name& name, const Numbered& numbered);

private:
    struct IgnoringCase {
        bool operator()(const Name& a, const Name& b) const;
    };
    using ExactKey = std::pair<long, std::u16string>;

    static ExactKey ExactKeyOf(const Name& name);

    std::set<Name, IgnoringCase> fNames;
    std::map<ExactKey, unsigned long> fLastNumber;
};
