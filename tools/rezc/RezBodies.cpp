#include "RezBodies.h"

#include "RezGraphicBodies.h"
#include "RezScriptingBodies.h"

#include "RezBytes.h"
#include "base/Endian.h"

#include <cctype>
#include <map>
#include <string>

namespace {

constexpr std::size_t kMaxPlainText = 32767;

constexpr UInt16 kDefaultAlertPosition = 0x300A; // centred on the main screen
constexpr UInt8 kItemDisabled = 0x80;
// Items past the 31st have no enable flag and are always enabled.
constexpr int kFlaggedMenuItems = 31;
// The command key of an item that leads to a submenu; its mark is the submenu's id.
constexpr UInt8 kSubmenuKey = 0x1B;

// A length-prefixed string in a field of fixed size, the rest zero.
void AppendFixedPString(std::vector<UInt8>& out, const std::string& text, std::size_t fieldSize) {
    AppendPString(out, text);
    out.insert(out.end(), fieldSize - 1 - text.size(), 0);
}

constexpr std::size_t kDriveNameField = 32;

void AppendRect(RezTokenStream& in, std::vector<UInt8>& out) {
    for (const char* edge : {"top", "left", "bottom", "right"})
        Append16(out, UInt16(in.Short(edge)));
}

enum class ItemData { kText, kResourceID, kNone };

struct ItemKind {
    UInt8 code;
    ItemData data;
};

const std::map<std::string, ItemKind>& ItemKinds() {
    static const std::map<std::string, ItemKind> kinds = {
        {"user", {0, ItemData::kNone}},          {"button", {4, ItemData::kText}},
        {"checkbox", {5, ItemData::kText}},      {"radio", {6, ItemData::kText}},
        {"static", {8, ItemData::kText}},        {"edit", {16, ItemData::kText}},
        {"icon", {32, ItemData::kResourceID}},   {"picture", {64, ItemData::kResourceID}},
        {"control", {7, ItemData::kResourceID}},
    };
    return kinds;
}

int HexDigit(char c) {
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= '0' && c <= '9')
        return c - '0';
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

std::vector<UInt8> RezBodies::Read(ResType type, SInt16 id, RezTokenStream& in) {
    std::vector<UInt8> body;
    if (in.PeekWord("hex"))
        body = Hex(in);
    else if (type == 'STR ' || type == 'Estr')
        body = String(in);
    else if (type == 'STR#')
        body = StringList(in);
    else if (type == 'TEXT')
        body = PlainText(in);
    else if (type == 'styl')
        body = StyleRuns(in);
    else if (type == 'ALRT')
        body = Alert(in);
    else if (type == 'DITL')
        body = ItemList(in);
    else if (type == 'SCER')
        body = SenseTexts(in);
    else if (type == 'SCEr')
        body = QualifiedSenseTexts(in);
    else if (type == 'KPl#')
        body = DriveList(in);
    else if (type == 'MENU')
        body = Menu(in, id);
    else if (type == 'MBAR')
        body = MenuBar(in);
    else if (RezGraphicBodies::Reads(type))
        body = RezGraphicBodies::Read(type, in);
    else if (RezScriptingBodies::Reads(type))
        body = RezScriptingBodies::Read(type, in);
    else
        in.Fail("this resource type takes its data in the hex form: hex \"...\"");
    in.Expect(RezToken::kClose, "'}'");
    return body;
}

std::vector<UInt8> RezBodies::String(RezTokenStream& in) {
    std::vector<UInt8> out;
    AppendPString(out, in.Text("the string"));
    return out;
}

// Texts longer than a string's 255 bytes are given as several texts in a
// row, joined without anything between them.
std::vector<UInt8> RezBodies::PlainText(RezTokenStream& in) {
    std::vector<UInt8> out;
    while (!in.PeekIs(RezToken::kClose)) {
        std::string text = in.Text("a piece of the text", kMaxPlainText);
        if (out.size() + text.size() > kMaxPlainText)
            in.Fail("the text is longer than 32767 bytes");
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

// The line height and ascent are left 0: the text engine works them out
// from the font when the runs are applied.
std::vector<UInt8> RezBodies::StyleRuns(RezTokenStream& in) {
    std::vector<UInt8> out(2, 0);
    UInt16 count = 0;
    SInt32 lastStart = -1;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        if (in.Word("the word run") != "run")
            in.FailAt(line, "each style run (run START FONT FACE SIZE [color RED GREEN BLUE]) begins with the word run");
        auto start = SInt32(in.Number(0, kMaxPlainText, "the run's first character"));
        if (start <= lastStart)
            in.FailAt(line, "the runs' first characters must rise");
        lastStart = start;
        Append32(out, UInt32(start));
        Append16(out, 0);
        Append16(out, 0);
        Append16(out, UInt16(in.Short("the font number")));
        out.push_back(UInt8(in.Number(0, 127, "the face bits")));
        out.push_back(0);
        Append16(out, UInt16(in.Number(0, 127, "the size")));
        UInt16 colour[3] = {0, 0, 0};
        if (in.PeekWord("color")) {
            in.Word("color");
            for (UInt16& component : colour)
                component = UInt16(in.Number(0, 65535, "a colour component"));
        }
        for (UInt16 component : colour)
            Append16(out, component);
        if (++count == 0x7FFF)
            in.FailAt(line, "too many style runs");
    }
    WriteBE16(out.data(), count);
    return out;
}

std::vector<UInt8> RezBodies::StringList(RezTokenStream& in) {
    std::vector<UInt8> out(2, 0);
    UInt16 count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        if (count == 0x7FFF)
            in.Fail("too many strings in one list");
        AppendPString(out, in.Text("a list item"));
        ++count;
    }
    WriteBE16(out.data(), count);
    return out;
}

std::vector<UInt8> RezBodies::Alert(RezTokenStream& in) {
    std::map<std::string, std::vector<UInt8>> fields;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string field = in.Word("an alert field (bounds, items, stages or position)");
        std::vector<UInt8> value;
        if (field == "bounds")
            AppendRect(in, value);
        else if (field == "items")
            Append16(value, UInt16(in.Short("the item list id")));
        else if (field == "stages" || field == "position")
            Append16(value, in.Word16(field.c_str()));
        else
            in.FailAt(line, "unknown alert field '" + field + "'");
        if (!fields.emplace(field, value).second)
            in.FailAt(line, "'" + field + "' is given twice");
    }
    if (!fields.count("position"))
        Append16(fields["position"], kDefaultAlertPosition);
    std::vector<UInt8> out;
    for (const char* field : {"bounds", "items", "stages", "position"}) {
        if (!fields.count(field))
            in.Fail(std::string("the alert has no '") + field + "'");
        out.insert(out.end(), fields[field].begin(), fields[field].end());
    }
    return out;
}

std::vector<UInt8> RezBodies::ItemList(RezTokenStream& in) {
    std::vector<UInt8> out(2, 0);
    int count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        if (count == 0x7FFF)
            in.Fail("too many items in one list");
        Item(in, out);
        ++count;
    }
    if (count == 0)
        in.Fail("an item list needs at least one item");
    WriteBE16(out.data(), UInt16(count - 1));
    return out;
}

void RezBodies::Item(RezTokenStream& in, std::vector<UInt8>& out) {
    UInt8 flags = 0;
    if (in.PeekWord("disabled")) {
        in.Take();
        flags = kItemDisabled;
    }
    int line = in.Peek().line;
    std::string kindName = in.Word("an item kind");
    auto kind = ItemKinds().find(kindName);
    if (kind == ItemKinds().end())
        in.FailAt(line, "unknown item kind '" + kindName +
                            "' (button, checkbox, radio, static, edit, control, icon, picture or user)");
    out.insert(out.end(), 4, 0); // room the dialog code uses at run time
    AppendRect(in, out);
    out.push_back(UInt8(kind->second.code | flags));
    std::vector<UInt8> data;
    if (kind->second.data == ItemData::kText) {
        std::string text = in.Text("the item's text");
        data.assign(text.begin(), text.end());
    } else if (kind->second.data == ItemData::kResourceID) {
        Append16(data, UInt16(in.Short("the item's resource id")));
    }
    out.push_back(UInt8(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
}

std::vector<UInt8> RezBodies::SenseTexts(RezTokenStream& in) {
    std::vector<UInt8> out;
    while (!in.PeekIs(RezToken::kClose)) {
        out.push_back(UInt8(in.Number(0, 255, "the additional sense code")));
        AppendPString(out, in.Text("the sense text"));
    }
    return out;
}

std::vector<UInt8> RezBodies::QualifiedSenseTexts(RezTokenStream& in) {
    std::vector<UInt8> out(2, 0);
    UInt16 count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        if (count == 0x7FFF)
            in.Fail("too many sense texts in one table");
        out.push_back(UInt8(in.Number(0, 255, "the additional sense code")));
        out.push_back(UInt8(in.Number(0, 255, "the additional sense code qualifier")));
        AppendPString(out, in.Text("the sense text"));
        ++count;
    }
    WriteBE16(out.data(), count);
    return out;
}

std::vector<UInt8> RezBodies::DriveList(RezTokenStream& in) {
    std::vector<UInt8> out(4, 0);
    UInt32 count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        Drive(in, out);
        ++count;
    }
    WriteBE32(out.data(), count);
    return out;
}

void RezBodies::Drive(RezTokenStream& in, std::vector<UInt8>& out) {
    int line = in.Peek().line;
    if (in.Word("the word drive") != "drive")
        in.FailAt(line, "each entry of a drive list begins with the word drive");
    Append32(out, UInt32(in.Number(0, 0xFFFFFFFF, "the description id")));
    Append32(out, UInt32(in.Number(0, 0xFFFFFFFF, "the driver family")));
    Append32(out, UInt32(in.Number(-0x80000000LL, 0x7FFFFFFF, "the rank")));
    Append32(out, UInt32(in.Number(0, 0xFFFFFFFF, "the speed map")));
    AppendFixedPString(out, in.Text("the display name", kDriveNameField - 1), kDriveNameField);
    AppendFixedPString(out, in.Text("the identification", kDriveNameField - 1), kDriveNameField);
}

std::vector<UInt8> RezBodies::Menu(RezTokenStream& in, SInt16 id) {
    std::vector<UInt8> items;
    UInt32 enableFlags = 0xFFFFFFFF;
    bool haveTitle = false;
    std::string title;
    int count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string field = in.Word("a menu line (title, disabled or item)");
        if (field == "title") {
            if (haveTitle)
                in.FailAt(line, "'title' is given twice");
            title = in.Text("the menu's title");
            haveTitle = true;
        } else if (field == "disabled") {
            enableFlags &= ~UInt32(1);
        } else if (field == "item") {
            ++count;
            if (!MenuItem(in, items, count <= kFlaggedMenuItems) && count <= kFlaggedMenuItems)
                enableFlags &= ~(UInt32(1) << count);
        } else {
            in.FailAt(line, "unknown menu line '" + field + "' (title, disabled or item)");
        }
    }
    if (!haveTitle)
        in.Fail("the menu has no 'title'");
    std::vector<UInt8> out;
    Append16(out, UInt16(id));
    out.insert(out.end(), 8, 0); // width, height, definition id, filler: worked out at run time
    Append32(out, enableFlags);
    AppendPString(out, title);
    out.insert(out.end(), items.begin(), items.end());
    out.push_back(0);
    return out;
}

// Answers whether the item is enabled.
bool RezBodies::MenuItem(RezTokenStream& in, std::vector<UInt8>& out, bool mayDisable) {
    std::string text = in.Text("the item's text");
    UInt8 icon = 0, key = 0, mark = 0, style = 0;
    bool enabled = true, submenu = false, keyed = false, marked = false;
    while (in.PeekIs(RezToken::kWord) && !in.PeekWord("item") && !in.PeekWord("title")) {
        int line = in.Peek().line;
        std::string option = in.Word("an item option");
        if (option == "key") {
            std::string k = in.Text("the command key", 1);
            if (k.empty())
                in.FailAt(line, "the command key is one character");
            key = UInt8(k[0]);
            keyed = true;
        } else if (option == "submenu") {
            key = kSubmenuKey;
            mark = UInt8(in.Number(1, 255, "the submenu's id"));
            submenu = true;
        } else if (option == "mark") {
            mark = UInt8(in.Number(0, 255, "the mark character"));
            marked = true;
        } else if (option == "style") {
            style = UInt8(in.Number(0, 127, "the style"));
        } else if (option == "icon") {
            icon = UInt8(in.Number(0, 255, "the icon number"));
        } else if (option == "disabled") {
            if (!mayDisable)
                in.FailAt(line, "only the first 31 items of a menu can be disabled");
            enabled = false;
        } else {
            in.FailAt(line, "unknown item option '" + option + "' (key, submenu, mark, style, icon or disabled)");
        }
        if (submenu && (keyed || marked))
            in.FailAt(line, "an item with a submenu has no command key or mark of its own");
    }
    AppendPString(out, text);
    out.insert(out.end(), {icon, key, mark, style});
    return enabled;
}

std::vector<UInt8> RezBodies::MenuBar(RezTokenStream& in) {
    std::vector<UInt8> out(2, 0);
    UInt16 count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        if (count == 0x7FFF)
            in.Fail("too many menus in one bar");
        Append16(out, UInt16(in.Short("a menu id")));
        ++count;
    }
    if (count == 0)
        in.Fail("a menu bar needs at least one menu");
    WriteBE16(out.data(), count);
    return out;
}

std::vector<UInt8> RezBodies::Hex(RezTokenStream& in) {
    in.Take(); // the word hex
    std::vector<UInt8> out;
    if (!in.PeekIs(RezToken::kText))
        in.Fail("expected hex digits in double quotes");
    while (in.PeekIs(RezToken::kText)) {
        const RezToken& token = in.Take();
        int pending = -1;
        for (char c : token.text) {
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            int digit = HexDigit(c);
            if (digit < 0)
                in.FailAt(token.line, std::string("'") + c + "' is not a hex digit");
            if (pending < 0) {
                pending = digit;
            } else {
                out.push_back(UInt8(pending * 16 + digit));
                pending = -1;
            }
        }
        if (pending >= 0)
            in.FailAt(token.line, "an odd number of hex digits");
    }
    return out;
}
