// Names clash when the catalog's comparison finds them equal: HFS Plus folds
// case and ignores the units it folds to nothing; HFS ignores case but not
// diacritics. A clashing name takes " 2", " 3", ... before its extension,
// the first number that is free, cut to the format's length.
#include "src/builders/hfs/CCatalogFileNames.h"

#include "src/builders/hfs/CBTree.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/CLeafNodeList.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/TCFString.h"
#include "text/FastUnicodeCompare.h"
#include "text/StringCompare.h"

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

namespace {

// An extension this long or shorter stays at the end of a numbered name.
constexpr size_t kMaxKeptExtension = 16;

struct PlusOrder {
    static constexpr size_t kMaxLength = 255;
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        return FastUnicodeCompare(reinterpret_cast<const UniChar*>(a.data()), a.size(),
                                  reinterpret_cast<const UniChar*>(b.data()), b.size()) < 0;
    }
    static std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
    // Whether a cut before this unit would split a surrogate pair.
    static bool SplitsAt(const std::u16string& text, size_t at) {
        return at > 0 && at < text.size() && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF;
    }
};

struct StdOrder {
    static constexpr size_t kMaxLength = 31;
    bool operator()(const std::string& a, const std::string& b) const {
        unsigned char pa[256], pb[256];
        return RelString(Pascal(a, pa), Pascal(b, pb), false, true) < 0;
    }
    static const unsigned char* Pascal(const std::string& text, unsigned char* out) {
        out[0] = UInt8(std::min<size_t>(text.size(), 255));
        std::copy_n(text.begin(), out[0], out + 1);
        return out;
    }
    static std::string Text(const std::string& ascii) { return ascii; }
    static bool SplitsAt(const std::string&, size_t) { return false; }
};

// Where a name's extension begins: its last dot, unless that is the first
// character or leaves too long an extension; else the name's end.
template <typename Text> size_t ExtensionStart(const Text& name) {
    size_t dot = name.rfind(typename Text::value_type('.'));
    if (dot == Text::npos || dot == 0 || name.size() - dot > kMaxKeptExtension) return name.size();
    return dot;
}

// The name with suffix put before its extension, cut to the format's length
// in front of both.
template <typename Order, typename Text> Text WithSuffix(const Text& name, const Text& suffix) {
    size_t dot = ExtensionStart(name);
    Text extension = name.substr(dot);
    if (suffix.size() + extension.size() >= Order::kMaxLength) extension.clear();
    size_t room = Order::kMaxLength - suffix.size() - extension.size();
    size_t keep = std::min(dot, room);
    while (Order::SplitsAt(name, keep)) --keep;
    return name.substr(0, keep) + suffix + extension;
}

// The name cut to the format's length, its extension kept.
template <typename Order, typename Text> Text Cut(Text name) {
    return name.size() <= Order::kMaxLength ? name : WithSuffix<Order>(name, Text());
}

// The name with number n before its extension.
template <typename Order, typename Text> Text Numbered(const Text& name, long n) {
    return WithSuffix<Order>(name, Order::Text(" " + std::to_string(n)));
}

// Whether no two names are equal in the order: one sort of pointers, where
// the numbering below needs a set of copies.
template <typename Order, typename Text> bool AllDistinct(std::vector<Text*> names) {
    Order less;
    std::sort(names.begin(), names.end(), [&](const Text* a, const Text* b) { return less(*a, *b); });
    for (size_t i = 1; i < names.size(); ++i)
        if (!less(*names[i - 1], *names[i])) return false;
    return true;
}

// Makes the names of one folder unique in place, earlier ones first.
template <typename Order, typename Text> void MakeUnique(std::vector<Text*>& names) {
    if (AllDistinct<Order>(names)) return;
    std::set<Text, Order> taken;
    std::vector<Text*> clashing;
    for (Text* name : names)
        if (!taken.insert(*name).second) clashing.push_back(name);
    // The next number to try for each clashing name, so that many items of
    // one name cost a try each rather than a search from 2.
    std::map<Text, long, Order> next;
    for (Text* name : clashing) {
        long& n = next.try_emplace(*name, 2).first->second;
        Text candidate = Numbered<Order>(*name, n);
        while (taken.count(candidate))
            candidate = Numbered<Order>(*name, ++n);
        ++n;
        taken.insert(candidate);
        *name = candidate;
    }
}

} // namespace

// The items of each folder in list order; a folder's own record comes with
// its parent's items, its thread record adds nothing.
std::vector<CCatalogFileNames::Listed> CCatalogFileNames::ListByFolder(const CLeafNodeList& list) {
    std::vector<Listed> listed;
    listed.reserve(size_t(list.GetNumItems()));
    for (long i = 1; i <= list.GetNumItems(); ++i) {
        tLeafNodeInfo item = list.GetItem(i);
        if (item.IsThread()) continue;
        listed.push_back({item.dir->GetParentCatalogID(item.Index()), item.dir->GetCatalogID(item.Index()), i});
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed& a, const Listed& b) { return a.parent < b.parent; });
    return listed;
}

CCatalogFileNames::CCatalogFileNames(const CLeafNodeList& list, bool hfsPlus) {
    const std::vector<Listed> listed = ListByFolder(list);
    fEntries.reserve(listed.size());
    if (hfsPlus) fShared.reserve(listed.size());
    for (size_t first = 0, end = 0; first < listed.size(); first = end) {
        for (end = first; end < listed.size() && listed[end].parent == listed[first].parent;) ++end;
        NameFolder(list, listed.data() + first, end - first, hfsPlus);
    }
    std::sort(fEntries.begin(), fEntries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (size_t i = 1; i < fEntries.size(); ++i)
        if (fEntries[i - 1].id == fEntries[i].id) Fail(CBTree::kBadTreeErr);
}

// One folder's names are whole strings while they are made unique, and
// packed (or shared) after.
void CCatalogFileNames::NameFolder(const CLeafNodeList& list, const Listed* items, size_t count, bool hfsPlus) {
    std::vector<TCFString> macNames;
    std::vector<unsigned long> encodings;
    for (size_t i = 0; i < count; ++i) {
        tLeafNodeInfo item = list.GetItem(items[i].index);
        macNames.emplace_back();
        FailOSErr(item.dir->GetMacName(macNames.back(), item.Index()));
        encodings.push_back(0);
        FailOSErr(item.dir->GetNameEncoding(item.Index(), encodings.back()));
    }
    if (!hfsPlus) {
        std::vector<std::string> names;
        for (const TCFString& macName : macNames) names.push_back(Cut<StdOrder>(HFSStoredName(macName)));
        std::vector<std::string*> unique;
        for (std::string& name : names) unique.push_back(&name);
        MakeUnique<StdOrder>(unique);
        for (size_t i = 0; i < count; ++i) Keep(items[i].id, names[i], encodings[i]);
        return;
    }
    std::vector<std::u16string> names;
    for (const TCFString& macName : macNames) names.push_back(Cut<PlusOrder>(HFSPlusStoredName(macName)));
    std::vector<std::u16string*> unique;
    for (std::u16string& name : names) unique.push_back(&name);
    MakeUnique<PlusOrder>(unique);
    for (size_t i = 0; i < count; ++i) {
        CFStringRef own = macNames[i].StringRef();
        if (own && std::u16string_view(reinterpret_cast<const char16_t*>(CFStringGetCharactersPtr(own)),
                                       size_t(CFStringGetLength(own))) == names[i])
            Share(items[i].id, macNames[i], names[i].size(), encodings[i]);
        else
            Keep(items[i].id, names[i], encodings[i]);
    }
}

void CCatalogFileNames::Share(UInt32 id, const TCFString& macName, size_t length, unsigned long encoding) {
    fShared.push_back(macName);
    fEntries.push_back({id, 0, 0, UInt16(length), UInt32(encoding), macName.StringRef()});
}

template <typename Text> void CCatalogFileNames::Keep(UInt32 id, const Text& name, unsigned long encoding) {
    if (fBlocks.empty() || fBlocks.back().size() + name.size() > kBlockUnits) {
        fBlocks.emplace_back();
        fBlocks.back().reserve(kBlockUnits);
    }
    std::u16string& block = fBlocks.back();
    fEntries.push_back(
        {id, UInt32(fBlocks.size() - 1), UInt16(block.size()), UInt16(name.size()), UInt32(encoding), nullptr});
    for (auto unit : name) block.push_back(char16_t(std::make_unsigned_t<decltype(unit)>(unit)));
}

const CCatalogFileNames::Entry& CCatalogFileNames::Find(UInt32 id) const {
    auto found = std::lower_bound(fEntries.begin(), fEntries.end(), id,
                                  [](const Entry& entry, UInt32 wanted) { return entry.id < wanted; });
    if (found == fEntries.end() || found->id != id) Fail(CBTree::kBadTreeErr);
    return *found;
}

std::u16string_view CCatalogFileNames::Units(const Entry& entry) const {
    if (entry.shared)
        return std::u16string_view(reinterpret_cast<const char16_t*>(CFStringGetCharactersPtr(entry.shared)),
                                   entry.length);
    return std::u16string_view(fBlocks[entry.block]).substr(entry.start, entry.length);
}

void CCatalogFileNames::GetHFSPlusName(UInt32 id, HFSUniStr255& out) const {
    std::u16string_view units = Units(Find(id));
    out.length = UInt16(units.size());
    std::copy(units.begin(), units.end(), out.unicode);
}

void CCatalogFileNames::GetHFSName(UInt32 id, unsigned char* out) const {
    std::u16string_view units = Units(Find(id));
    out[0] = UInt8(units.size());
    for (size_t i = 0; i < units.size(); ++i) out[i + 1] = UInt8(units[i]);
}

unsigned long CCatalogFileNames::GetEncoding(UInt32 id) const {
    return Find(id).encoding;
}
