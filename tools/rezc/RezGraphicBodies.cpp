#include "RezGraphicBodies.h"

#include "RezBytes.h"
#include "base/Endian.h"

#include <map>
#include <string>

namespace {

constexpr UInt16 kSetFlagWord = 0x0100; // a Boolean byte followed by its pad byte
constexpr int kMostPatternPixels = 64;
constexpr std::size_t kPixPatRecord = 28;
constexpr std::size_t kPixMapRecord = 50;
constexpr std::size_t kPaletteHeader = 16;
constexpr std::size_t kPaletteEntry = 16;

// Fields given by name in any order, each once; what a field holds is its bytes.
class Fields {
public:
    explicit Fields(RezTokenStream& in) : fIn(in) {}

    // The next field's name, remembered so that a second one stops the build.
    std::string Next(const char* what) {
        int line = fIn.Peek().line;
        std::string name = fIn.Word(what);
        if (!fSeen.emplace(name, line).second) fIn.FailAt(line, "'" + name + "' is given twice");
        return name;
    }
    bool Has(const std::string& name) const { return fSeen.count(name) != 0; }
    void Require(const char* name, const char* kind) const {
        if (!Has(name)) fIn.Fail(std::string("the ") + kind + " has no '" + name + "'");
    }

private:
    RezTokenStream& fIn;
    std::map<std::string, int> fSeen;
};

void ReadRect(RezTokenStream& in, SInt16 rect[4]) {
    const char* edges[] = {"top", "left", "bottom", "right"};
    for (int i = 0; i < 4; ++i)
        rect[i] = in.Short(edges[i]);
}

void AppendRect(std::vector<UInt8>& out, const SInt16 rect[4]) {
    for (int i = 0; i < 4; ++i)
        Append16(out, UInt16(rect[i]));
}

UInt16 Channel(RezTokenStream& in, const char* what) {
    return UInt16(in.Number(0, 65535, what));
}

} // namespace

bool RezGraphicBodies::Reads(ResType type) {
    return type == 'WIND' || type == 'DLOG' || type == 'CNTL' || type == 'PBrd' || type == 'PAT ' || type == 'SICN' ||
           type == 'pltt' || type == 'ppat' || type == 'dlgx' || type == 'tabP';
}

std::vector<UInt8> RezGraphicBodies::Read(ResType type, RezTokenStream& in) {
    switch (type) {
    case 'WIND':
        return Window(in);
    case 'DLOG':
        return Dialog(in);
    case 'CNTL':
        return Control(in);
    case 'PBrd':
        return Border(in);
    case 'PAT ':
        return Pattern(in);
    case 'SICN':
        return SmallIcons(in);
    case 'pltt':
        return Palette(in);
    case 'dlgx':
        return DialogExtras(in);
    case 'tabP':
        return TabPanels(in);
    default:
        return PixPattern(in);
    }
}

namespace {

// What 'WIND' and 'DLOG' share: the window's fields, and for a dialog its
// item list. kind names the resource in messages ("window" or "dialog").
struct WindowTemplate {
    SInt16 bounds[4] = {};
    SInt16 proc = 0, items = 0;
    UInt16 position = 0;
    UInt32 refCon = 0;
    std::string title;
    bool visible = false, goAway = false;
};

WindowTemplate ReadWindowTemplate(RezTokenStream& in, const std::string& kind, bool hasItems) {
    Fields fields(in);
    WindowTemplate t;
    std::string names = hasItems ? "bounds, proc, items, visible, goaway, refcon, title or position"
                                 : "bounds, proc, visible, goaway, refcon, title or position";
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string what = "a " + kind + " field (" + names + ")";
        std::string field = fields.Next(what.c_str());
        if (field == "bounds")
            ReadRect(in, t.bounds);
        else if (field == "proc")
            t.proc = in.Short("the window definition id");
        else if (hasItems && field == "items")
            t.items = in.Short("the item list id");
        else if (field == "refcon")
            t.refCon = UInt32(in.Number(-0x80000000LL, 0xFFFFFFFF, "the reference constant"));
        else if (field == "title")
            t.title = in.Text(("the " + kind + "'s title").c_str());
        else if (field == "position")
            t.position = in.Word16("the position");
        else if (field != "visible" && field != "goaway")
            in.FailAt(line, "unknown " + kind + " field '" + field + "'");
    }
    fields.Require("bounds", kind.c_str());
    fields.Require("proc", kind.c_str());
    if (hasItems) fields.Require("items", kind.c_str());
    t.visible = fields.Has("visible");
    t.goAway = fields.Has("goaway");
    return t;
}

// Bounds, definition id, visible and close-box words, reference constant.
std::vector<UInt8> WindowHead(const WindowTemplate& t) {
    std::vector<UInt8> out;
    AppendRect(out, t.bounds);
    Append16(out, UInt16(t.proc));
    Append16(out, t.visible ? kSetFlagWord : 0);
    Append16(out, t.goAway ? kSetFlagWord : 0);
    Append32(out, t.refCon);
    return out;
}

} // namespace

std::vector<UInt8> RezGraphicBodies::Window(RezTokenStream& in) {
    WindowTemplate t = ReadWindowTemplate(in, "window", false);
    std::vector<UInt8> out = WindowHead(t);
    AppendPString(out, t.title);
    Append16(out, t.position);
    return out;
}

std::vector<UInt8> RezGraphicBodies::Dialog(RezTokenStream& in) {
    WindowTemplate t = ReadWindowTemplate(in, "dialog", true);
    std::vector<UInt8> out = WindowHead(t);
    Append16(out, UInt16(t.items));
    AppendPString(out, t.title);
    if (out.size() % 2) out.push_back(0);
    Append16(out, t.position);
    return out;
}

std::vector<UInt8> RezGraphicBodies::Control(RezTokenStream& in) {
    Fields fields(in);
    SInt16 bounds[4] = {};
    SInt16 proc = 0, value = 0, min = 0, max = 0;
    UInt32 refCon = 0;
    std::string title;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string field =
            fields.Next("a control field (bounds, proc, value, min, max, visible, refcon or title)");
        if (field == "bounds")
            ReadRect(in, bounds);
        else if (field == "proc")
            proc = in.Short("the control definition id");
        else if (field == "value")
            value = in.Short("the value");
        else if (field == "min")
            min = in.Short("the minimum");
        else if (field == "max")
            max = in.Short("the maximum");
        else if (field == "refcon")
            refCon = UInt32(in.Number(-0x80000000LL, 0xFFFFFFFF, "the reference constant"));
        else if (field == "title")
            title = in.Text("the control's title");
        else if (field != "visible")
            in.FailAt(line, "unknown control field '" + field + "'");
    }
    fields.Require("bounds", "control");
    fields.Require("proc", "control");
    // A pop-up's template keeps its menu id in the minimum and its title
    // width in the maximum: no range there.
    const bool popup = proc >= 1008 && proc <= 1023;
    if (min > max && !popup) in.Fail("the control's minimum is above its maximum");
    std::vector<UInt8> out;
    AppendRect(out, bounds);
    Append16(out, UInt16(value));
    Append16(out, fields.Has("visible") ? kSetFlagWord : 0);
    Append16(out, UInt16(max));
    Append16(out, UInt16(min));
    Append16(out, UInt16(proc));
    Append32(out, refCon);
    AppendPString(out, title);
    return out;
}

std::vector<UInt8> RezGraphicBodies::Border(RezTokenStream& in) {
    Fields fields(in);
    UInt32 flags = 0;
    SInt16 pen[2] = {1, 1}, offset[2] = {}, shadow[2] = {}, rounding[2] = {}, margin[4] = {};
    SInt16 pattern = 0;
    auto pair = [&](SInt16 value[2], const char* what) {
        value[0] = in.Short((std::string(what) + ", vertical").c_str());
        value[1] = in.Short((std::string(what) + ", horizontal").c_str());
    };
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string field =
            fields.Next("a border field (flags, pen, offset, shadow, rounding, pattern or margin)");
        if (field == "flags")
            flags = UInt32(in.Number(0, 0xFFFFFFFF, "the border flags"));
        else if (field == "pen")
            pair(pen, "the pen size");
        else if (field == "offset")
            pair(offset, "the shadow offset");
        else if (field == "shadow")
            pair(shadow, "the shadow size");
        else if (field == "rounding")
            pair(rounding, "the rounding");
        else if (field == "pattern")
            pattern = in.Short("the pattern id");
        else if (field == "margin")
            ReadRect(in, margin);
        else
            in.FailAt(line, "unknown border field '" + field + "'");
    }
    fields.Require("flags", "border");
    std::vector<UInt8> out;
    Append32(out, flags);
    for (const SInt16* value : {pen, offset, shadow, rounding}) {
        Append16(out, UInt16(value[0]));
        Append16(out, UInt16(value[1]));
    }
    Append16(out, UInt16(pattern));
    AppendRect(out, margin);
    return out;
}

// size texts of size pixels each, '#' set and '.' clear, packed most
// significant bit first.
void RezGraphicBodies::Bits(RezTokenStream& in, int size, std::vector<UInt8>& out) {
    for (int row = 0; row < size; ++row) {
        if (!in.PeekIs(RezToken::kText))
            in.Fail("expected " + std::to_string(size) + " rows of pixels; row " + std::to_string(row + 1) +
                    " is missing");
        int line = in.Peek().line;
        std::string pixels = in.Text("a row of pixels");
        if (pixels.size() != std::size_t(size))
            in.FailAt(line,
                      "a row has " + std::to_string(size) + " pixels, not " + std::to_string(pixels.size()));
        for (int byte = 0; byte < size / 8; ++byte) {
            UInt8 bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                char c = pixels[std::size_t(byte * 8 + bit)];
                if (c != '#' && c != '.')
                    in.FailAt(line, std::string("'") + c + "' is not a pixel ('#' set, '.' clear)");
                if (c == '#') bits = UInt8(bits | (0x80 >> bit));
            }
            out.push_back(bits);
        }
    }
}

std::vector<UInt8> RezGraphicBodies::Pattern(RezTokenStream& in) {
    std::vector<UInt8> out;
    Bits(in, 8, out);
    return out;
}

std::vector<UInt8> RezGraphicBodies::SmallIcons(RezTokenStream& in) {
    std::vector<UInt8> out;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        if (in.Word("the word icon") != "icon") in.FailAt(line, "each small icon begins with the word icon");
        Bits(in, 16, out);
    }
    if (out.empty()) in.Fail("a small icon list needs at least one icon");
    return out;
}

std::vector<UInt8> RezGraphicBodies::Palette(RezTokenStream& in) {
    std::vector<UInt8> out(kPaletteHeader, 0);
    UInt16 count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        if (in.Word("the word color") != "color")
            in.FailAt(line, "each palette entry begins with the word color");
        if (count == 0x7FFF) in.FailAt(line, "too many colours in one palette");
        std::vector<UInt8> entry;
        for (const char* channel : {"red", "green", "blue"})
            Append16(entry, Channel(in, channel));
        entry.resize(kPaletteEntry, 0);
        out.insert(out.end(), entry.begin(), entry.end());
        ++count;
    }
    WriteBE16(out.data(), count);
    return out;
}

std::vector<UInt8> RezGraphicBodies::DialogExtras(RezTokenStream& in) {
    Fields fields(in);
    UInt32 flags = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        if (fields.Next("the word flags") != "flags") in.FailAt(line, "a dialog's extras have only flags");
        flags = UInt32(in.Number(0, 0xFFFFFFFF, "the flags"));
    }
    fields.Require("flags", "dialog extras");
    std::vector<UInt8> out;
    Append16(out, 0); // version
    Append32(out, flags);
    return out;
}

std::vector<UInt8> RezGraphicBodies::TabPanels(RezTokenStream& in) {
    std::vector<UInt8> out(2, 0);
    UInt16 count = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        if (count == 0x7FFF) in.FailAt(line, "too many tabs in one panel list");
        Append16(out, UInt16(in.Short("the item list of a tab's panel")));
        ++count;
    }
    WriteBE16(out.data(), count);
    return out;
}

std::vector<UInt8> RezGraphicBodies::PixPattern(RezTokenStream& in) {
    std::map<char, UInt8> indexOf;
    std::vector<UInt8> table;
    while (in.PeekWord("color")) {
        in.Take();
        int line = in.Peek().line;
        std::string name = in.Text("the colour's character", 1);
        if (name.size() != 1) in.FailAt(line, "a colour is named by one character");
        if (indexOf.size() == 256) in.FailAt(line, "a pattern has at most 256 colours");
        if (!indexOf.emplace(name[0], UInt8(indexOf.size())).second)
            in.FailAt(line, std::string("the colour '") + name + "' is given twice");
        Append16(table, UInt16(indexOf.size() - 1));
        for (const char* channel : {"red", "green", "blue"})
            Append16(table, Channel(in, channel));
    }
    if (indexOf.empty()) in.Fail("a colour pattern begins with its colours: color \"C\" RED GREEN BLUE");
    std::vector<UInt8> pixels;
    std::size_t width = 0;
    int height = 0;
    while (in.PeekIs(RezToken::kText)) {
        int line = in.Peek().line;
        std::string row = in.Text("a row of pixels");
        if (height == 0) width = row.size();
        if (row.empty() || row.size() > kMostPatternPixels) in.FailAt(line, "a row has 1 to 64 pixels");
        if (row.size() != width) in.FailAt(line, "every row has as many pixels as the first");
        if (++height > kMostPatternPixels) in.FailAt(line, "a pattern has at most 64 rows");
        for (char c : row) {
            auto index = indexOf.find(c);
            if (index == indexOf.end()) in.FailAt(line, std::string("'") + c + "' names no colour");
            pixels.push_back(index->second);
        }
    }
    if (height == 0) in.Fail("a colour pattern needs at least one row of pixels");
    // Rows of an even number of bytes, as pixel maps keep them.
    std::size_t rowBytes = (width + 1) & ~std::size_t(1);
    std::size_t pixelsAt = kPixPatRecord + kPixMapRecord, tableAt = pixelsAt + rowBytes * std::size_t(height);

    std::vector<UInt8> out;
    Append16(out, 1); // a full-colour pattern
    Append32(out, UInt32(kPixPatRecord));
    Append32(out, UInt32(pixelsAt));
    out.resize(kPixPatRecord, 0);
    WriteBE16(&out[14], 0xFFFF); // no expanded pattern yet
    Append32(out, 0);            // base address
    Append16(out, UInt16(0x8000 | rowBytes));
    SInt16 bounds[4] = {0, 0, SInt16(height), SInt16(width)};
    AppendRect(out, bounds);
    out.resize(out.size() + 2 + 2 + 4, 0); // version, packing type, packed size
    Append32(out, 0x00480000);             // 72 pixels per inch, both ways
    Append32(out, 0x00480000);
    Append16(out, 0); // indexed pixels
    Append16(out, 8); // pixel size
    Append16(out, 1); // components
    Append16(out, 8); // component size
    Append32(out, 0); // plane bytes
    Append32(out, UInt32(tableAt));
    Append32(out, 0);
    for (int row = 0; row < height; ++row) {
        auto from = pixels.begin() + std::ptrdiff_t(std::size_t(row) * width);
        out.insert(out.end(), from, from + std::ptrdiff_t(width));
        out.resize(out.size() + rowBytes - width, 0);
    }
    Append32(out, 0); // seed
    Append16(out, 0); // flags
    Append16(out, UInt16(indexOf.size() - 1));
    out.insert(out.end(), table.begin(), table.end());
    return out;
}
