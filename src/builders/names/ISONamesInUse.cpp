/*
 * Keeps a directory's names in a set that ignores case, and numbers a newcomer until it fits. A
 * second map remembers the last number given for each exact spelling.
 */
#include "src/builders/names/ISONamesInUse.h"

#include "corefoundation/CFString.h"

#include <vector>

bool ISONamesInUse::IgnoringCase::operator()(const Name& a, const Name& b) const {
    if (a.lengthClass != b.lengthClass) return a.lengthClass < b.lengthClass;
    return a.text.CompareTo(b.text, kCFCompareCaseInsensitive) < 0;
}

// This key respects case, so "Read" and "READ" count separately; the set still catches clashes
// between them.
ISONamesInUse::ExactKey ISONamesInUse::ExactKeyOf(const Name& name) {
    std::vector<unsigned short> units(size_t(name.text.Length()));
    if (!units.empty()) name.text.Unicode(long(units.size()), units.data());
    return {name.lengthClass, std::u16string(units.begin(), units.end())};
}

bool ISONamesInUse::Contains(const Name& name) const {
    return fNames.count(name) != 0;
}

void ISONamesInUse::Add(const Name& name) {
    fNames.insert(name);
}

unsigned long ISONamesInUse::AddUnique(const Name& name, const Numbered& numbered) {
    ExactKey key = ExactKeyOf(name);
    auto last = fLastNumber.find(key);
    // A name numbered before clashed then, and still does.
    unsigned long number = last != fLastNumber.end() ? last->second + 1 : 0;
    // Three equal names get 0, 1 and 2; the third starts at 2 without retrying 1.
    Name candidate = number == 0 ? name : numbered(number);
    while (Contains(candidate))
        candidate = numbered(++number);
    Add(candidate);
    fLastNumber[key] = number;
    return number;
}
