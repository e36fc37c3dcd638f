/*
 * Parses XML text with pugixml and turns it into a NibDescription, or into one message with path
 * and line. ReadFile loads the bytes and passes them to ReadText, which gives each window element
 * to a single Parser; that descends through views, tabs, items and fonts. The helpers ahead of
 * Parser mostly check or convert one attribute at a time, and throw a Refusal at the first fault,
 * which ReadText catches. Nodes and attribute strings belong to the document inside ReadText, so
 * the description copies what it keeps.
 */
#include "carbon/nib/NibReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace carbon_internal {

namespace {

// Thrown inside the reader only; carries the offset of the node at fault.
struct Refusal {
    // A byte offset into the parsed text, turned into a line number only when the message is made.
    // It can be -1 when pugixml has no position for the node; LineOf copes with that.
    ptrdiff_t offset;
    std::string what;
};

// Control font style flags, as the 24-byte record has them.
enum : UInt16 {
    kUseFont = 0x01,
    kUseFace = 0x02,
    kUseSize = 0x04,
    kUseForeColor = 0x08,
    kUseJustification = 0x40,
};

// One row of a table that maps a word in the file to its constant; Lookup searches these tables.
template <typename T>
struct Named {
    const char* name;
    T value;
};

const Named<WindowClass> kWindowClasses[] = {
    {"alert", kAlertWindowClass},
    {"movable-alert", kMovableAlertWindowClass},
    {"modal", kModalWindowClass},
    {"movable-modal", kMovableModalWindowClass},
    {"floating", kFloatingWindowClass},
    {"document", kDocumentWindowClass},
    {"utility", kUtilityWindowClass},
    {"help", kHelpWindowClass},
    {"sheet", kSheetWindowClass},
    {"toolbar", kToolbarWindowClass},
    {"plain", kPlainWindowClass},
    {"overlay", kOverlayWindowClass},
    {"sheet-alert", kSheetAlertWindowClass},
    {"alt-plain", kAltPlainWindowClass},
    {"drawer", kDrawerWindowClass},
};

const Named<WindowAttributes> kWindowAttributes[] = {
    {"close-box", kWindowCloseBoxAttribute},
    {"horizontal-zoom", kWindowHorizontalZoomAttribute},
    {"vertical-zoom", kWindowVerticalZoomAttribute},
    {"full-zoom", kWindowFullZoomAttribute},
    {"collapse-box", kWindowCollapseBoxAttribute},
    {"resizable", kWindowResizableAttribute},
    {"side-titlebar", kWindowSideTitlebarAttribute},
    {"no-updates", kWindowNoUpdatesAttribute},
    {"no-activates", kWindowNoActivatesAttribute},
    {"compositing", kWindowCompositingAttribute},
    {"standard-handler", kWindowStandardHandlerAttribute},
};

// The system's fonts, as the negative font numbers of the record.
const Named<SInt16> kSystemFonts[] = {
    {"system", -1},
    {"small-system", -2},
    {"small-bold-system", -3},
    {"views", -4},
};

// Each style is a bit of its own, so a list of words is combined with OR: "bold italic" gives 1 |
// 2 = 3.
const Named<SInt16> kStyles[] = {
    {"bold", 1},   {"italic", 2},    {"underline", 4}, {"outline", 8},
    {"shadow", 16}, {"condense", 32}, {"extend", 64},
};

const Named<SInt16> kJustifications[] = {{"left", 0}, {"center", 1}, {"right", -1}};

// Marked noreturn because Lookup and Boolean end in a call to it without returning a value.
[[noreturn]] void Refuse(const pugi::xml_node& node, std::string what) {
    throw Refusal{node.offset_debug(), std::move(what)};
}

// XML Schema's collapsed whitespace: what numbers, names from a list and
// booleans are compared by.
std::string Collapsed(const char* text) {
    // Extraction skips leading, trailing and repeated whitespace, and the words are joined again
    // by single spaces, so "  small-system " compares equal to "small-system". Blank text gives an
    // empty string.
    std::istringstream in(text);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::vector<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

template <typename T, size_t N>
T Lookup(const Named<T> (&table)[N], const std::string& word, const pugi::xml_node& node, const char* what) {
    // The match is exact and case-sensitive: "Document" is refused where "document" is found.
    for (const Named<T>& entry : table)
        if (word == entry.name) return entry.value;
    Refuse(node, std::string("unknown ") + what + " \"" + word + "\"");
}

// The readers call this before they look at any value, so a misspelt optional attribute is refused
// instead of being taken as absent. The names are compared as strings, since equal text in the
// document and in the list has different addresses.
void CheckAttributes(const pugi::xml_node& node, std::initializer_list<const char*> known) {
    for (const pugi::xml_attribute& a : node.attributes()) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return std::string(k) == a.name(); }))
            Refuse(node, std::string("unknown attribute \"") + a.name() + "\" of <" + node.name() + ">");
    }
}

const char* Required(const pugi::xml_node& node, const char* name) {
    // Only absence is refused here; an empty value passes, and callers that need text check for it
    // themselves. The returned pointer lives as long as the document.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) Refuse(node, std::string("<") + node.name() + "> lacks \"" + name + "\"");
    return a.value();
}

long long Integer(const pugi::xml_node& node, const char* name, long long low, long long high) {
    std::string text = Collapsed(Required(node, name));
    const char* first = text.c_str();
    // from_chars does not accept a leading plus sign, so it is stepped over first.
    if (*first == '+') ++first;
    long long value = 0;
    auto [end, error] = std::from_chars(first, text.c_str() + text.size(), value);
    // Parsing must use up the whole text: "12px" yields 12 but stops at the p, so it is refused
    // and not cut down to 12.
    if (text.empty() || error != std::errc() || end != text.c_str() + text.size())
        Refuse(node, std::string("\"") + name + "\" is not a whole number: \"" + text + "\"");
    // Both bounds are inclusive. Callers narrow the result to short or SInt32 with a plain cast,
    // so the range they pass must fit the type they cast to.
    if (value < low || value > high)
        Refuse(node, std::string("\"") + name + "\" is out of range (" + std::to_string(low) + " to " +
                         std::to_string(high) + "): " + text);
    return value;
}

// A plain decimal number, as XML Schema writes one: no exponent.
float Decimal(const pugi::xml_node& node, const char* name, bool nonNegative) {
    std::string text = Collapsed(Required(node, name));
    const char* first = text.c_str();
    if (*first == '+') ++first;
    double value = 0;
    // The fixed format stops at an exponent, so "1e3" leaves "e3" unread and fails the test for
    // the end of the text, while "12.5" is read in full.
    auto [end, error] = std::from_chars(first, text.c_str() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.c_str() + text.size())
        Refuse(node, std::string("\"") + name + "\" is not a decimal number: \"" + text + "\"");
    if (nonNegative && value < 0) Refuse(node, std::string("\"") + name + "\" is negative: " + text);
    return static_cast<float>(value);
}

bool Boolean(const pugi::xml_node& node, const char* name) {
    // Only the two words are accepted; "1" and "0" are refused.
    std::string text = Collapsed(Required(node, name));
    if (text == "true") return true;
    if (text == "false") return false;
    Refuse(node, std::string("\"") + name + "\" is neither true nor false: \"" + text + "\"");
}

// Four printable ASCII characters, spaces kept as written.
OSType Code(const pugi::xml_node& node, const char* name) {
    // Taken without Collapsed, because a space can be one of the four characters and collapsing
    // would shorten the code.
    std::string text = Required(node, name);
    bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    if (text.size() != 4 || !printable)
        Refuse(node, std::string("\"") + name + "\" is not four printable characters: \"" + text + "\"");
    OSType code = 0;
    // The first character ends up in the highest byte: "tabs" becomes 0x74616273, the same value
    // as the constant 'tabs' that NoteID compares with. The cast to unsigned char keeps a
    // character from being sign-extended into the bytes above it.
    for (char c : text) code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

bool ValidClassID(const std::string& id) {
    // Dots may only separate non-empty parts, so ".a", "a." and "a..b" fail. The test for empty
    // comes first because front and back need at least one character.
    if (id.empty() || id.front() == '.' || id.back() == '.' || id.find("..") != std::string::npos) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// The reverse of Code, highest byte first, so that messages show a signature as it was written:
// 0x74616273 gives "tabs".
std::string CodeText(OSType code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

// The element children of a node; text other than whitespace between them
// is refused, comments and processing instructions are passed over.
std::vector<pugi::xml_node> Elements(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> elements;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) elements.push_back(child);
        // With the default parse options pugixml makes no node for text that is only whitespace,
        // so indentation never gets here. A CDATA section is a node whatever it holds, and is
        // refused even when blank.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            Refuse(child, std::string("text cannot stand in <") + node.name() + ">");
    }
    return elements;
}

int LineOf(const std::string& text, ptrdiff_t offset) {
    offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
    // Counts the newlines before the offset and adds one: in "ab\ncd", offset 3 is the c, with one
    // newline before it, so the line is 2.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Turns window elements into NibWindow values by recursive descent. One Parser serves the whole
// file, but the set of control ids belongs to the window being read, so windows are read one at a
// time. The text is held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : fText(text) {}

    NibWindow ReadWindow(const pugi::xml_node& node) {
        CheckAttributes(node, {"name", "class", "attributes", "title", "x", "y", "width", "height"});
        NibWindow w;
        w.line = Line(node);
        w.name = Required(node, "name");
        if (w.name.empty()) Refuse(node, "a window's name is empty");
        w.windowClass = Lookup(kWindowClasses, Collapsed(Required(node, "class")), node, "window class");
        if (node.attribute("attributes"))
            for (const std::string& word : Words(node.attribute("attributes").value()))
                w.attributes |= Lookup(kWindowAttributes, word, node, "window attribute");
        w.title = node.attribute("title").value();
        auto x = static_cast<short>(Integer(node, "x", -32768, 32767));
        auto y = static_cast<short>(Integer(node, "y", -32768, 32767));
        auto width = static_cast<short>(Integer(node, "width", 1, 32767));
        auto height = static_cast<short>(Integer(node, "height", 1, 32767));
        // Each number fits a short by itself, but the far edges must fit one too: x 32000 with
        // width 1000 reaches 33000 and is refused. The sums are computed as int, so they cannot
        // overflow before the test.
        if (x + width > 32767 || y + height > 32767) Refuse(node, "the window reaches beyond 32767");
        // Rect lists top, left, bottom, right. With x 100, y 50, width 300 and height 200 it
        // becomes {50, 100, 250, 400}.
        w.bounds = Rect{y, x, static_cast<short>(y + height), static_cast<short>(x + width)};
        // Control ids need to be unique within a window only, so those of the previous window are
        // forgotten before the first view is read.
        fIDs.clear();
        for (const pugi::xml_node& child : Elements(node)) {
            if (std::string(child.name()) != "view") Refuse(child, UnexpectedIn(child, node));
            w.views.push_back(ReadView(child));
        }
        return w;
    }

private:
    int Line(const pugi::xml_node& node) const { return LineOf(fText, node.offset_debug()); }

    static std::string UnexpectedIn(const pugi::xml_node& child, const pugi::xml_node& parent) {
        return std::string("<") + child.name() + "> cannot stand in <" + parent.name() + ">";
    }

    NibView ReadView(const pugi::xml_node& node) {
        CheckAttributes(node, {"class", "signature", "id", "x", "y", "width", "height", "title", "help", "command",
                               "value", "minimum", "maximum", "visible", "enabled"});
        NibView v;
        v.line = Line(node);
        v.classID = Collapsed(Required(node, "class"));
        if (!ValidClassID(v.classID)) Refuse(node, "\"" + v.classID + "\" is not a class id");
        // A signature alone is a complete control id with id 0, so two views of one window that
        // share a signature and both leave out the id are refused as duplicates. An id alone names
        // nothing and is refused.
        if (node.attribute("signature")) {
            v.hasID = true;
            v.signature = Code(node, "signature");
            if (node.attribute("id")) v.id = static_cast<SInt32>(Integer(node, "id", INT32_MIN, INT32_MAX));
            NoteID(node, v.signature, v.id);
        } else if (node.attribute("id")) {
            Refuse(node, "an \"id\" without a \"signature\"");
        }
        v.x = Decimal(node, "x", false);
        v.y = Decimal(node, "y", false);
        v.width = Decimal(node, "width", true);
        v.height = Decimal(node, "height", true);
        // The test for presence keeps a title written as empty apart from no title: the first sets
        // the optional to an empty string, the second leaves it unset. The optional numbers below
        // keep 0 apart from absent in the same way.
        if (node.attribute("title")) v.title = node.attribute("title").value();
        if (node.attribute("help")) v.help = node.attribute("help").value();
        if (node.attribute("command")) v.command = Code(node, "command");
        if (node.attribute("value")) v.value = static_cast<SInt32>(Integer(node, "value", INT32_MIN, INT32_MAX));
        if (node.attribute("minimum"))
            v.minimum = static_cast<SInt32>(Integer(node, "minimum", INT32_MIN, INT32_MAX));
        if (node.attribute("maximum"))
            v.maximum = static_cast<SInt32>(Integer(node, "maximum", INT32_MIN, INT32_MAX));
        if (node.attribute("visible")) v.visible = Boolean(node, "visible");
        if (node.attribute("enabled")) v.enabled = Boolean(node, "enabled");
        // Comes after the view's own attributes, because ReadChildren decides by classID which
        // children may stand here.
        ReadChildren(node, v);
        return v;
    }

    // Sorts the children by name and by what has come before. Views, tabs and items never mix in
    // one view, and a font may appear once, before any view or tab. Subviews and tab panes share
    // v.subviews, so the flag tells which of them it holds: after a tab the list is not empty but
    // the flag is still false, and a view that follows is refused as out of place.
    void ReadChildren(const pugi::xml_node& node, NibView& v) {
        bool views = false;
        for (const pugi::xml_node& child : Elements(node)) {
            std::string name = child.name();
            if (name == "font" && !v.font && !views && v.subviews.empty()) {
                v.font = ReadFont(child);
            } else if (name == "view" && (views || v.subviews.empty()) && v.items.empty()) {
                views = true;
                v.subviews.push_back(ReadView(child));
            } else if (name == "item" && !views && v.subviews.empty()) {
                if (v.classID != kNibPopupButtonClassID)
                    Refuse(child, "items stand only in a " + std::string(kNibPopupButtonClassID));
                // The item count fixes the range, so a written minimum or maximum could contradict
                // it.
                if (node.attribute("minimum") || node.attribute("maximum"))
                    Refuse(node, "a pop-up button's range is its number of items");
                v.items.push_back(ReadItem(child));
            } else if (name == "tab" && !views && v.items.empty()) {
                if (v.classID != kNibTabViewClassID) Refuse(child, "tabs stand only in a " + std::string(kNibTabViewClassID));
                if (node.attribute("maximum")) Refuse(node, "a tab view's maximum is its number of tabs");
                // The size is read before the new pane is added, so the first tab gets number 1
                // and the second 2.
                v.subviews.push_back(ReadTab(child, static_cast<SInt32>(v.subviews.size() + 1)));
            } else {
                // A known name that failed the conditions above stands in the wrong order or
                // company, and gets a different message from a name that no view can hold.
                bool known = name == "font" || name == "view" || name == "tab" || name == "item";
                Refuse(child, known ? "<" + name + "> out of place" : UnexpectedIn(child, node));
            }
        }
    }

    // Makes a pane as a NibView with the control id ('tabs', number), no class id and a frame left
    // at zero. The id is not passed to NoteID, since two tab views in one window both have a pane
    // 1. Views inside the pane do go through ReadView, so their ids are checked against the whole
    // window.
    NibView ReadTab(const pugi::xml_node& node, SInt32 number) {
        CheckAttributes(node, {"title"});
        NibView pane;
        pane.line = Line(node);
        pane.tabPane = true;
        pane.hasID = true;
        pane.signature = kNibTabPaneSignature;
        pane.id = number;
        pane.title = Required(node, "title");
        for (const pugi::xml_node& child : Elements(node)) {
            if (std::string(child.name()) != "view") Refuse(child, UnexpectedIn(child, node));
            pane.subviews.push_back(ReadView(child));
        }
        return pane;
    }

    static NibMenuItem ReadItem(const pugi::xml_node& node) {
        CheckAttributes(node, {"title", "command"});
        if (!Elements(node).empty()) Refuse(node, "<item> holds nothing");
        NibMenuItem item;
        item.title = Required(node, "title");
        // An item without a command keeps 0.
        if (node.attribute("command")) item.command = Code(node, "command");
        return item;
    }

    // Sets a flag for each attribute that is present, so a value of 0 can still be meant: "left"
    // is 0, and only the flag tells it from no justification at all. A font element without
    // attributes leaves the flags at 0.
    NibFont ReadFont(const pugi::xml_node& node) {
        CheckAttributes(node, {"system", "size", "style", "justification", "color"});
        if (!Elements(node).empty()) Refuse(node, "<font> holds nothing");
        NibFont f;
        if (node.attribute("system")) {
            f.flags |= kUseFont;
            f.font = Lookup(kSystemFonts, Collapsed(node.attribute("system").value()), node, "system font");
        }
        if (node.attribute("size")) {
            f.flags |= kUseSize;
            f.size = static_cast<SInt16>(Integer(node, "size", 1, 127));
        }
        if (node.attribute("style")) {
            f.flags |= kUseFace;
            // An empty list adds no bits but the flag is already set, which asks for style 0 and
            // not for the view's own style.
            for (const std::string& word : Words(node.attribute("style").value()))
                f.style |= Lookup(kStyles, word, node, "font style");
        }
        if (node.attribute("justification")) {
            f.flags |= kUseJustification;
            f.justification =
                Lookup(kJustifications, Collapsed(node.attribute("justification").value()), node, "justification");
        }
        if (node.attribute("color")) {
            f.flags |= kUseForeColor;
            ReadColor(node, f);
        }
        return f;
    }

    static void ReadColor(const pugi::xml_node& node, NibFont& f) {
        std::string text = node.attribute("color").value();
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.c_str() + 1, text.c_str() + text.size(), value, 16);
        // Seven characters are the # and six hex digits, so the value fits 24 bits and a short
        // form such as #FFF is refused.
        if (text.size() != 7 || text[0] != '#' || error != std::errc() || end != text.c_str() + text.size())
            Refuse(node, "\"color\" is not #RRGGBB: \"" + text + "\"");
        // 0xAB becomes 0xABAB, so white stays white at 16 bits a channel.
        f.red = static_cast<UInt16>(((value >> 16) & 0xFF) * 0x101);
        // For #3366CC the green byte is 0x66, and 0x66 * 0x101 gives 0x6666; red and blue become
        // 0x3333 and 0xCCCC.
        f.green = static_cast<UInt16>(((value >> 8) & 0xFF) * 0x101);
        f.blue = static_cast<UInt16>((value & 0xFF) * 0x101);
    }

    void NoteID(const pugi::xml_node& node, OSType signature, SInt32 id) {
        // Keeps ordinary views from taking an id that ReadTab gives to a pane.
        if (signature == kNibTabPaneSignature)
            Refuse(node, "the signature 'tabs' belongs to tab panes, written as <tab>");
        // insert reports false in second when the pair is already in the set, so a single call
        // both looks up and records the id.
        if (!fIDs.insert({signature, id}).second)
            Refuse(node, "the control id '" + CodeText(signature) + "' " + std::to_string(id) +
                             " is already used in this window");
    }

    const std::string& fText;
    std::set<std::pair<OSType, SInt32>> fIDs;  // of the window being read
};

}  // namespace

std::shared_ptr<const NibDescription> NibReader::ReadFile(const std::string& path, std::string& message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = path + ": cannot be read";
        return nullptr;
    }
    std::ostringstream text;
    // An empty file copies nothing and leaves the text empty; ReadText then refuses it, as it has
    // no root element.
    text << in.rdbuf();
    if (in.bad()) {
        message = path + ": cannot be read";
        return nullptr;
    }
    return ReadText(text.str(), path, message);
}

std::shared_ptr<const NibDescription> NibReader::ReadText(const std::string& text, const std::string& path,
                                                          std::string& message) {
    pugi::xml_document document;
    // load_buffer parses a copy, so the text stays as it was and LineOf can count its newlines
    // afterwards. Naming UTF-8 turns off encoding detection, so offsets reported by pugixml are
    // byte offsets into that same text.
    pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default,
                             pugi::encoding_utf8);
    if (!parsed) {
        message = path + ":" + std::to_string(LineOf(text, parsed.offset)) + ": not well-formed XML: " +
                  parsed.description();
        return nullptr;
    }
    // Filled in locally and returned only at the end, so a refusal halfway through drops the
    // windows read so far.
    auto description = std::make_shared<NibDescription>();
    description->path = path;
    try {
        pugi::xml_node root = document.document_element();
        if (std::string(root.name()) != "windows") Refuse(root, "the root element is not <windows>");
        // The empty list means the root element takes no attributes at all.
        CheckAttributes(root, {});
        Parser parser(text);
        for (const pugi::xml_node& child : Elements(root)) {
            if (std::string(child.name()) != "window")
                Refuse(child, std::string("<") + child.name() + "> cannot stand in <windows>");
            NibWindow w = parser.ReadWindow(child);
            // Checked before the window is added, or it would find itself. FindWindow returns the
            // first match, so a second window of the same name could never be reached.
            if (description->FindWindow(w.name)) Refuse(child, "a second window named \"" + w.name + "\"");
            description->windows.push_back(std::move(w));
        }
        if (description->windows.empty()) Refuse(root, "no window");
    } catch (const Refusal& refusal) {
        // The single place where a Refusal becomes a message; it goes no further than this
        // function, so callers see only null and the text.
        message = path + ":" + std::to_string(LineOf(text, refusal.offset)) + ": " + refusal.what;
        return nullptr;
    }
    return description;
}

}  // namespace carbon_internal
