// Items added the classic way: lists with meta-characters and the names of
// resources.
#include "carbon/menus/MenuRecord.h"

#include "carbon/drawing/QuickDraw.h"
#include "resources/Resources.h"

#include <string>
#include <vector>

namespace {

// One item as the parser collects it. The text stays in Mac Roman bytes until AppendMenu converts
// it; a key or mark of 0 means none was given.
struct ClassicItem {
    std::string text;
    bool enabled = true;
    CharParameter key = 0;
    CharParameter mark = 0;
    SInt16 style = 0;
    SInt16 icon = 0;
};

// The values are bits, so several '<' marks on one item add up; an unknown letter adds nothing.
SInt16 StyleOf(char c) {
    switch (c) {
    case 'B': return bold;
    case 'I': return italic;
    case 'U': return underline;
    case 'O': return 8;  // outline
    case 'S': return 16; // shadow
    default: return 0;
    }
}

// The meta-character's argument, or 0 at the end of the item.
UInt8 Argument(const std::string& data, size_t* at) {
    // At the end of the data the position stays put, and the caller's loop then ends normally.
    if (*at + 1 >= data.size()) return 0;
    // Moving the caller's position past the argument keeps it from being parsed again: in "/;" the
    // semicolon becomes the key and does not start a new item.
    return UInt8(data[++*at]);
}

// The list starts with one item and each separator adds another, so "Open/O;(Close" gives "Open"
// with key 'O' and a disabled "Close". Empty data gives one item with empty text.
std::vector<ClassicItem> ParseItems(const std::string& data) {
    std::vector<ClassicItem> items(1);
    for (size_t at = 0; at < data.size(); ++at) {
        char c = data[at];
        ClassicItem& item = items.back();
        switch (c) {
        case ';':
        case '\r': items.emplace_back(); break;
        // The digit's value is stored, not its character: "^3" gives 3.
        case '^': item.icon = SInt16(Argument(data, &at) - '0'); break;
        case '!': item.mark = CharParameter(Argument(data, &at)); break;
        case '<': item.style = SInt16(item.style | StyleOf(char(Argument(data, &at)))); break;
        case '/': item.key = CharParameter(Argument(data, &at)); break;
        case '(': item.enabled = false; break;
        default: item.text += c;
        }
    }
    return items;
}

// Resource names are taken literally: the ignore-meta attribute keeps a '/' or '(' in a name from
// being read as a command.
void InsertPascalText(MenuRef menu, const UInt8* name, MenuItemIndex afterItem) {
    CFStringRef text = CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman);
    InsertMenuItemTextWithCFString(menu, text, afterItem, kMenuItemAttrIgnoreMeta, 0);
    CFRelease(text);
}

} // namespace

// The first byte of the data is its length. Text and attributes go through the ordinary append
// call; the key, mark, style and icon are then written straight into the new item's record, found
// by the index that call returns.
void AppendMenu(MenuRef menu, ConstStr255Param data) {
    if (!menu || !data) return;
    for (const ClassicItem& parsed : ParseItems(std::string(reinterpret_cast<const char*>(data + 1), data[0]))) {
        // The test is on the parsed text, so "(-" is a separator too, and disabled as well.
        bool separator = parsed.text == "-";
        CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(parsed.text.data()),
                                                   CFIndex(parsed.text.size()), kCFStringEncodingMacRoman, false);
        MenuItemAttributes attributes = separator ? MenuItemAttributes(kMenuItemAttrSeparator) : 0;
        if (!parsed.enabled) attributes |= kMenuItemAttrDisabled;
        MenuItemIndex index = 0;
        AppendMenuItemTextWithCFString(menu, text, attributes, 0, &index);
        CFRelease(text);
        MenuItemRecord* item = carbon_internal::ItemOf(menu, index);
        item->key = parsed.key;
        item->mark = parsed.mark;
        item->style = parsed.style;
        item->icon = parsed.icon;
    }
}

// Passing the present item count as the position makes the insertion an append.
void AppendResMenu(MenuRef theMenu, ResType theType) { InsertResMenu(theMenu, theType, short(CountMenuItems(theMenu))); }

void InsertResMenu(MenuRef theMenu, ResType theType, short afterItem) {
    if (!theMenu) return;
    // A negative position means before the first item.
    MenuItemIndex after = MenuItemIndex(afterItem < 0 ? 0 : afterItem);
    short count = CountResources(theType);
    // Only names are needed, so the handles are fetched without loading their data. The setting is
    // global to the Resource Manager: a return added inside the loop would leave loading switched
    // off.
    SetResLoad(false);
    for (short index = 1; index <= count; ++index) {
        Handle resource = GetIndResource(theType, index);
        if (!resource) continue;
        short id = 0;
        ResType type = 0;
        Str255 name{};
        GetResInfo(resource, &id, &type, name);
        // Unnamed resources and names starting with '.' or '%' are not listed.
        if (name[0] == 0 || name[1] == '.' || name[1] == '%') continue;
        // The position advances only with each name inserted, keeping resource order: with
        // afterItem 2 the names become items 3, 4 and so on.
        InsertPascalText(theMenu, name, after++);
    }
    SetResLoad(true);
}
