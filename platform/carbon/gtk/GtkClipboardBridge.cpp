#include "carbon/gtk/GtkClipboardBridge.h"

#include "carbon/gtk/UriList.h"
#include "carbon/scrap/Scrap.h"
#include "corefoundation/CFString.h"

#include "base/MacErrors.h"

#include <gtk/gtk.h>

#include <atomic>
#include <vector>

namespace {

// What the clipboard offers, by the info of its targets.
enum Offered : guint { kOfferedText, kOfferedURIList, kOfferedCopiedFiles };
constexpr const char* kURIListTarget = "text/uri-list";
constexpr const char* kCopiedFilesTarget = "x-special/gnome-copied-files";

struct ClipboardState {
    GtkClipboard* clipboard = nullptr;
    // Stands for the program as the clipboard's owner.
    GObject* owner = nullptr;
    std::string offered;
    std::string offeredURLs;
    // The scrap as it was when the desktop's text was put on it: no need
    // to offer that back.
    UInt32 importedChanges = 0;
    std::atomic<bool> offerPending{false};
    // Counts the owner changes, so a late answer about an earlier owner is
    // dropped; so is one that comes after the program changed the scrap.
    UInt32 generation = 0;
    UInt32 changesAsked = 0;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

std::string WithLineEnds(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

// Reads one flavour the desktop may see.
bool ReadFlavor(ScrapRef scrap, ScrapFlavorType type, std::vector<UInt8>& bytes) {
    ScrapFlavorFlags flags = 0;
    if (GetScrapFlavorFlags(scrap, type, &flags) != noErr || (flags & kScrapFlavorMaskSenderOnly)) return false;
    Size size = 0;
    if (GetScrapFlavorSize(scrap, type, &size) != noErr) return false;
    bytes.resize(size_t(size));
    return size == 0 || GetScrapFlavorData(scrap, type, &size, bytes.data()) == noErr;
}

std::string UTF8Of(CFStringRef text) {
    if (!text) return {};
    CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string out(size_t(room), '\0');
    bool ok = CFStringGetCString(text, out.data(), room, kCFStringEncodingUTF8);
    CFRelease(text);
    if (!ok) return {};
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// The list's lines without their line ends.
std::vector<std::string> Lines(const std::string& list) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The file managers' form: what to do with the files, then a URL a line.
std::string CopiedFiles(const std::string& urls) {
    std::string out = "copy";
    for (const std::string& line : Lines(urls)) out += "\n" + line;
    return out;
}

void SetBytes(GtkSelectionData* data, const std::string& bytes) {
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), gint(bytes.size()));
}

void OnGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
    ClipboardState& s = State();
    if (info == kOfferedURIList)
        SetBytes(data, s.offeredURLs);
    else if (info == kOfferedCopiedFiles)
        SetBytes(data, CopiedFiles(s.offeredURLs));
    else
        gtk_selection_data_set_text(data, s.offered.c_str(), gint(s.offered.size()));
}

void OnClear(GtkClipboard*, gpointer) {}

bool OwnsClipboard() {
    ClipboardState& s = State();
    return gtk_clipboard_get_owner(s.clipboard) == s.owner;
}

gboolean Offer(gpointer) {
    ClipboardState& s = State();
    s.offerPending = false;
    if (ScrapChangeCount() == s.importedChanges) return G_SOURCE_REMOVE;
    std::string text = GtkClipboardBridge::ScrapText();
    std::string urls = GtkClipboardBridge::ScrapFileURLs();
    if (text.empty() && urls.empty()) {
        if (OwnsClipboard()) gtk_clipboard_clear(s.clipboard);
        return G_SOURCE_REMOVE;
    }
    // The targets change with what the scrap holds: claimed afresh.
    bool hadURLs = !s.offeredURLs.empty();
    s.offered = text;
    s.offeredURLs = urls;
    if (!OwnsClipboard() || hadURLs != !urls.empty()) {
        static const GtkTargetEntry kTargets[] = {
            {const_cast<gchar*>("UTF8_STRING"), 0, kOfferedText},
            {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kOfferedText},
            {const_cast<gchar*>("TEXT"), 0, kOfferedText},
            {const_cast<gchar*>("STRING"), 0, kOfferedText},
            {const_cast<gchar*>(kURIListTarget), 0, kOfferedURIList},
            {const_cast<gchar*>(kCopiedFilesTarget), 0, kOfferedCopiedFiles},
        };
        guint count = urls.empty() ? G_N_ELEMENTS(kTargets) - 2 : G_N_ELEMENTS(kTargets);
        gtk_clipboard_set_with_owner(s.clipboard, kTargets, count, OnGet, OnClear, s.owner);
    }
    return G_SOURCE_REMOVE;
}

// May come from any thread that changes the scrap: only wakes the loop.
void OnScrapChanged() {
    ClipboardState& s = State();
    if (s.offerPending.exchange(true)) return;
    g_idle_add(Offer, nullptr);
}

void OnText(GtkClipboard*, const gchar* text, gpointer data) {
    ClipboardState& s = State();
    if (GPOINTER_TO_UINT(data) != s.generation || ScrapChangeCount() != s.changesAsked || OwnsClipboard()) return;
    // A clipboard without text leaves nothing the program could paste.
    if (text)
        GtkClipboardBridge::PutOnScrap(text);
    else
        ClearCurrentScrap();
    s.importedChanges = ScrapChangeCount();
}

void OnFiles(GtkClipboard*, GtkSelectionData* data, gpointer generation) {
    ClipboardState& s = State();
    if (GPOINTER_TO_UINT(generation) != s.generation || ScrapChangeCount() != s.changesAsked || OwnsClipboard())
        return;
    const guchar* bytes = data ? gtk_selection_data_get_data(data) : nullptr;
    gint length = data ? gtk_selection_data_get_length(data) : -1;
    if (!bytes || length <= 0) {
        ClearCurrentScrap();
    } else {
        std::string list(reinterpret_cast<const char*>(bytes), size_t(length));
        if (gtk_selection_data_get_target(data) == gdk_atom_intern_static_string(kCopiedFilesTarget)) {
            // "copy" or "cut" comes first; either way the files are added.
            size_t end = list.find('\n');
            list = end == std::string::npos ? std::string() : list.substr(end + 1);
        }
        GtkClipboardBridge::PutFilesOnScrap(list);
    }
    s.importedChanges = ScrapChangeCount();
}

// Files, when the owner offers them, come as files; anything else as text.
// The scrap may change while the targets are asked for (the program copies):
// then the program's copy stands, and the desktop's clipboard is not taken.
void OnTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer generation) {
    ClipboardState& s = State();
    if (GPOINTER_TO_UINT(generation) != s.generation || ScrapChangeCount() != s.changesAsked || OwnsClipboard())
        return;
    GdkAtom uriList = gdk_atom_intern_static_string(kURIListTarget);
    GdkAtom copiedFiles = gdk_atom_intern_static_string(kCopiedFilesTarget);
    GdkAtom files = GDK_NONE;
    for (gint i = 0; atoms && i < count; ++i)
        if (atoms[i] == uriList || (atoms[i] == copiedFiles && files == GDK_NONE)) files = atoms[i];
    if (files == GDK_NONE) {
        gtk_clipboard_request_text(s.clipboard, OnText, generation);
        return;
    }
    gtk_clipboard_request_contents(s.clipboard, files, OnFiles, generation);
}

void AskForContents() {
    ClipboardState& s = State();
    s.changesAsked = ScrapChangeCount();
    gtk_clipboard_request_targets(s.clipboard, OnTargets, GUINT_TO_POINTER(s.generation));
}

void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer) {
    ClipboardState& s = State();
    ++s.generation;
    if (!OwnsClipboard()) AskForContents();
}

} // namespace

std::string GtkClipboardBridge::ScrapText() {
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr) return {};
    std::vector<UInt8> bytes;
    CFStringRef text = nullptr;
    if (ReadFlavor(scrap, kScrapFlavorTypeUnicode, bytes))
        text = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(bytes.data()),
                                            CFIndex(bytes.size() / sizeof(UniChar)));
    else if (ReadFlavor(scrap, kScrapFlavorTypeText, bytes))
        text = CFStringCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingMacRoman, false);
    return WithLineEnds(UTF8Of(text), '\r', '\n');
}

void GtkClipboardBridge::PutOnScrap(const std::string& utf8) {
    std::string lines = utf8;
    // CRLF first, so it becomes one CR.
    for (size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
    lines = WithLineEnds(lines, '\n', '\r');
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(lines.data()),
                                               CFIndex(lines.size()), kCFStringEncodingUTF8, false);
    ClearCurrentScrap();
    if (!text) return;
    CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(text, CFRangeMake(0, length), units.data());
    std::vector<UInt8> roman(static_cast<size_t>(length));
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false, roman.data(), length, &used);
    CFRelease(text);
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone, Size(units.size() * sizeof(UniChar)),
                   units.data());
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(used), roman.data());
}

std::string GtkClipboardBridge::ScrapFileURLs() {
    ScrapRef scrap = nullptr;
    std::vector<UInt8> bytes;
    if (GetCurrentScrap(&scrap) != noErr || !ReadFlavor(scrap, kScrapFlavorTypeFileURLs, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

// Only the local files of the list are kept, each URL as it came.
void GtkClipboardBridge::PutFilesOnScrap(const std::string& list) {
    std::string urls, paths;
    for (const std::string& line : Lines(list)) {
        if (line[0] == '#') continue;
        std::string path = UriList::FilePath(line);
        if (path.empty()) continue;
        urls += line + "\r\n";
        paths += (paths.empty() ? "" : "\n") + path;
    }
    PutOnScrap(paths);
    if (urls.empty()) return;
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeFileURLs, kScrapFlavorMaskNone, Size(urls.size()), urls.data());
}

void GtkClipboardBridge::Install() {
    ClipboardState& s = State();
    if (s.clipboard) return;
    s.clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    s.owner = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    g_signal_connect(s.clipboard, "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
    SetScrapChangeListener(OnScrapChanged);
    // What another program left on the clipboard before we started.
    AskForContents();
}
