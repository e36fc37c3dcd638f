// Menus read from 'MENU' resources in the classic layout.
#include "carbon/menus/MenuRecord.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

namespace {

constexpr size_t kHeaderSize = 14; // id, width, height, definition, filler, enable flags
// Bit 0 of the 32 enable flags belongs to the menu itself, which leaves bits 1 to 31 for items 1
// to 31.
constexpr int kFlaggedItems = 31;

// A cursor over the resource bytes. fAt must not pass fSize, or the subtraction in Has would wrap;
// Byte and Skip do not check, so callers ask Has first.
class MenuReader {
public:
    MenuReader(const UInt8* data, size_t size) : fData(data), fSize(size) {}

    bool Has(size_t n) const { return fSize - fAt >= n; }
    UInt8 Byte() { return fData[fAt++]; }
    const UInt8* PascalString() {
        if (!Has(1) || fSize - fAt - 1 < fData[fAt]) return nullptr;
        const UInt8* s = fData + fAt;
        fAt += size_t(s[0]) + 1;
        return s;
    }
    void Skip(size_t n) { fAt += n; }

private:
    const UInt8* fData;
    size_t fSize;
    size_t fAt = 0;
};

bool ReadItem(MenuReader& reader, MenuRef menu, UInt32 enableFlags) {
    const UInt8* text = reader.PascalString();
    if (!text || !reader.Has(4)) return false;
    MenuItemRecord item;
    item.text = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
    item.icon = reader.Byte();
    item.key = reader.Byte();
    item.mark = reader.Byte();
    item.style = reader.Byte();
    size_t number = menu->items.size() + 1;
    // Items past 31 have no flag and come out enabled; testing the number first also keeps the
    // shift below 32. With flags 0x5 the menu and item 2 are enabled and item 1 is dimmed.
    item.enabled = number > size_t(kFlaggedItems) || ((enableFlags >> number) & 1);
    menu->items.push_back(item);
    return true;
}

MenuRef ParseMenu(const UInt8* data, size_t size) {
    MenuReader reader(data, size);
    if (!reader.Has(kHeaderSize)) return nullptr;
    auto* menu = new OpaqueMenuRef(MenuID(ReadBE16(data)));
    UInt32 enableFlags = ReadBE32(data + 10);
    menu->enabled = enableFlags & 1;
    reader.Skip(kHeaderSize);
    const UInt8* title = reader.PascalString();
    bool ok = title != nullptr;
    if (ok) menu->title = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
    while (ok && reader.Has(1)) {
        // The end byte is read through a copy and stays unread in reader, so the Has(1) after the
        // loop tells a properly ended list from one that ran out of bytes.
        MenuReader peek = reader;
        if (peek.Byte() == 0) break;
        ok = ReadItem(reader, menu, enableFlags);
    }
    if (!ok || !reader.Has(1)) {
        ReleaseMenu(menu);
        return nullptr;
    }
    return menu;
}

} // namespace

// The new menu's id comes from the resource data, not from resourceID.
MenuRef GetMenu(short resourceID) {
    Handle resource = GetResource('MENU', resourceID);
    if (!resource) return nullptr;
    return ParseMenu(reinterpret_cast<const UInt8*>(*resource), size_t(GetHandleSize(resource)));
}
