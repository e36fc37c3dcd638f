/*
 * Reads and writes lists of length-prefixed items. Writer checks each item and joins it to its
 * buffer; FindItem walks such a text from one length character to the next, and ExtractInt turns
 * the value it finds into a number. Both directions work on UTF-16 units, so a length means the
 * same in each.
 */
#include "src/ui/recordersettings/RecorderItemList.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

namespace RecorderItemList {
namespace {

constexpr size_t kMaxItemLength = 127;
constexpr size_t kMaxListLength = 65535;

std::u16string Units(const TCFString& text) {
    std::u16string units(size_t(text.Length()), u'\0');
    if (!units.empty())
        text.Unicode(long(units.size()), reinterpret_cast<unsigned short*>(units.data()));
    return units;
}

TCFString Text(const std::u16string& units) {
    return TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data()));
}

} // namespace

bool FindItem(const TCFString& encoded, const char* name, TCFString& value) {
    const std::u16string units = Units(encoded);
    // The equals sign is part of what is sought, so "Speed" does not match the item "SpeedCD=63".
    const std::u16string wanted = Units(TCFString(name)) + u'=';
    size_t position = 0;
    while (position < units.size()) {
        const size_t length = units[position];
        // One unit is the length itself. An item claiming more units than remain ends the search,
        // which keeps the view below inside the text.
        if (units.size() - position - 1 < length)
            return false;
        const std::u16string_view item(units.data() + position + 1, length);
        if (item.starts_with(wanted)) {
            value = Text(std::u16string(item.substr(wanted.size())));
            return true;
        }
        // "SpeedCD=63" has length 10, so from position 0 the next item starts at 11.
        position += length + 1;
    }
    return false;
}

long ExtractInt(const TCFString& encoded, const char* name, long defaultValue) {
    TCFString value;
    if (!FindItem(encoded, name, value) || value.IsEmpty())
        return defaultValue;
    unsigned char complete = 0;
    const long number = value.ToLong(&complete);
    return complete ? number : defaultValue;
}

void Writer::Append(const char* name, long value) {
    AppendItem(TCFString(name) + TCFString("=") + TCFString::Int(value));
}

void Writer::Append(const char* name, unsigned long value) {
    AppendItem(TCFString(name) + TCFString("=") + TCFString::Int(value));
}

void Writer::AppendItem(const TCFString& item) {
    const std::u16string units = Units(item);
    // The added 1 is the item's length character. Both limits are tested before anything is added,
    // so a refused item leaves the list as it was.
    if (units.size() > kMaxItemLength || fUnits.size() + units.size() + 1 > kMaxListLength)
        LException::Throw(paramErr);
    fUnits += char16_t(units.size());
    fUnits += units;
}

TCFString Writer::Text() const { return RecorderItemList::Text(fUnits); }

} // namespace RecorderItemList
