/*
 * Converts between an item list encoded in one string and a vector of name and value tuples. The
 * constructor decodes, Format encodes, and the look-ups search the tuples through Find. Both
 * directions work on UTF-16 units, because an item's length is itself stored as one unit. Items
 * without a name are decoded but not encoded again, so a round trip can drop them.
 */
#include "src/network/protocol/CDNSSDParser.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <string>

namespace {

std::u16string Units(const TCFString& text) {
    std::u16string units(size_t(text.Length()), u'\0');
    if (!units.empty()) text.Unicode(long(units.size()), reinterpret_cast<unsigned short*>(units.data()));
    return units;
}

TCFString Text(const std::u16string& units) {
    return TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data()));
}

} // namespace

CDNSSDParser::Tuple::Tuple(const TCFString& item) {
    std::u16string units = Units(item);
    // Only the first "=" divides: "a=b=c" gives the name "a" and the value "b=c".
    size_t equals = units.find(u'=');
    if (equals == std::u16string::npos) {
        fValue = item;
        return;
    }
    fName = Text(units.substr(0, equals));
    fValue = Text(units.substr(equals + 1));
}

TCFString CDNSSDParser::Tuple::Format() const {
    if (fName.IsEmpty()) return TCFString();
    return fName + TCFString("=") + fValue;
}

CDNSSDParser::CDNSSDParser(const TCFString& encoded) {
    std::u16string units = Units(encoded);
    size_t at = 0;
    while (at < units.size()) {
        size_t length = units[at];
        // Compares the units after the length with the length itself: with 3 left and a length of
        // 5 decoding stops, and the items before it are kept. The subtraction cannot wrap, since
        // at is below the size here.
        if (units.size() - at - 1 < length) break;
        fTuples.emplace_back(Text(units.substr(at + 1, length)));
        // The step is at least 1, so a length of 0 gives an empty tuple and the loop still moves
        // on.
        at += length + 1;
    }
}

TCFString CDNSSDParser::Format() const {
    std::u16string out;
    for (const Tuple& tuple : fTuples) {
        std::u16string item = Units(tuple.Format());
        if (item.empty()) continue;
        if (long(item.size()) > kLongestItem) LException::Throw(paramErr);
        // The extra 1 is the item's length unit: "a=b" takes 4 units of the list.
        if (long(out.size() + item.size() + 1) > kLongestList) LException::Throw(paramErr);
        out += char16_t(item.size());
        out += item;
    }
    return Text(out);
}

// The result points into fTuples, so it holds only until the list is changed.
const CDNSSDParser::Tuple* CDNSSDParser::Find(const TCFString& name) const {
    for (const Tuple& tuple : fTuples)
        if (tuple.GetName().CompareTo(name, 0) == 0) return &tuple;
    return nullptr;
}

void CDNSSDParser::Append(const char* name, const TCFString& value) {
    Append(Tuple(TCFString(name, kCFStringEncodingUTF8), value));
}

TCFString CDNSSDParser::FindValue(const TCFString& name, const TCFString& defaultValue) const {
    const Tuple* found = Find(name);
    return found ? found->GetValue() : defaultValue;
}

int CDNSSDParser::FindIntValue(const TCFString& name, int defaultValue) const {
    const Tuple* found = Find(name);
    if (!found) return defaultValue;
    bool whole = false;
    SInt64 value = USizzlevoireText::ToLong(USizzlevoireText::ToUTF8(found->GetValue()), &whole);
    return whole ? int(value) : defaultValue;
}

CDNSSDParser CDNSSDParser::operator+(const CDNSSDParser& other) const {
    // The left list's items come first, so its value wins when both lists have the same name.
    CDNSSDParser sum = *this;
    sum.fTuples.insert(sum.fTuples.end(), other.fTuples.begin(), other.fTuples.end());
    return sum;
}

long CDNSSDParser::ExtractInt(const CDNSSDParser& list, const TCFString& name, long defaultValue) {
    const Tuple* found = list.Find(name);
    if (!found || found->GetValue().IsEmpty()) return defaultValue;
    bool whole = false;
    SInt64 value = USizzlevoireText::ToLong(USizzlevoireText::ToUTF8(found->GetValue()), &whole);
    return whole ? long(value) : defaultValue;
}
