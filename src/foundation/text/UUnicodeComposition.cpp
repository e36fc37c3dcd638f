#include "src/foundation/text/UUnicodeComposition.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/text/UnicodeDecompositionTable.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The longest decomposition in the table, and the trie depth it needs.
constexpr int kMaxLevels = 6;
constexpr size_t kMaxNodes = 1200;
// What the table yields; anything else means the table or the build is damaged.
constexpr size_t kExpectedNodes = 1163;
constexpr size_t kHFSUniStrMax = 255;

// One node of the composition trie: the character that the path from the root
// to here composes into, and the children by next character.
struct CompositionNode {
    UniChar result = 0;
    // Whether a table entry ends here. A node that is only the prefix of longer
    // decompositions keeps the first character of the entry that made it.
    bool complete = false;
    UniChar least = 0xFFFF;
    UniChar greatest = 0;
    std::vector<UInt16> children;

    UInt16 Child(UniChar ch) const {
        if (children.empty() || ch < least || ch > greatest) return 0;
        return children[ch - least];
    }
    void Widen(UniChar ch) {
        least = std::min(least, ch);
        greatest = std::max(greatest, ch);
    }
    bool HasRange() const { return least <= greatest; }
};

using DecompositionPage = std::array<const UInt16*, 256>;

struct UnicodeTables {
    bool built = false;
    size_t entries = 0;
    // Per high byte of a character, the entries of the characters of that page.
    std::array<std::unique_ptr<DecompositionPage>, 256> highBytes;
    std::vector<CompositionNode> trie;
};

// An entry of the table: composed character, count, characters.
const UInt16* NextEntry(const UInt16* entry) {
    return entry + 2 + entry[1];
}

bool FillHighBytes(UnicodeTables& tables) {
    for (const UInt16* entry = decompositionTbl; entry[0] != 0; entry = NextEntry(entry)) {
        auto& page = tables.highBytes[entry[0] >> 8];
        if (!page) page = std::make_unique<DecompositionPage>();
        const UInt16*& slot = (*page)[entry[0] & 0xFF];
        if (slot) return false;
        slot = entry;
        ++tables.entries;
    }
    return true;
}

// The node reached from the root along the first level characters of the
// entry's decomposition.
UInt16 Walk(const std::vector<CompositionNode>& trie, const UInt16* entry, int level) {
    UInt16 node = 0;
    for (int i = 0; i < level; ++i)
        node = trie[node].Child(entry[2 + i]);
    return node;
}

// Entries that take part at a level: those of two or more characters that are
// longer than the level.
bool TakesPart(const UInt16* entry, int level) {
    return entry[1] >= 2 && entry[1] > level;
}

// One level of the trie: the children of every node made by the level before.
bool BuildLevel(std::vector<CompositionNode>& trie, int level, size_t firstOfLevel) {
    for (const UInt16* entry = decompositionTbl; entry[0] != 0; entry = NextEntry(entry))
        if (TakesPart(entry, level)) trie[Walk(trie, entry, level)].Widen(entry[2 + level]);
    const size_t endOfLevel = trie.size();
    for (size_t n = firstOfLevel; n < endOfLevel; ++n)
        if (trie[n].HasRange()) trie[n].children.assign(trie[n].greatest - trie[n].least + 1, 0);
    for (const UInt16* entry = decompositionTbl; entry[0] != 0; entry = NextEntry(entry)) {
        if (!TakesPart(entry, level)) continue;
        const UInt16 parent = Walk(trie, entry, level);
        const size_t slot = entry[2 + level] - trie[parent].least;
        if (trie[parent].children[slot] != 0) continue;
        if (trie.size() >= kMaxNodes) return false;
        CompositionNode child;
        child.result = entry[2];
        trie.push_back(std::move(child));
        trie[parent].children[slot] = UInt16(trie.size() - 1);
    }
    return true;
}

void MarkResults(std::vector<CompositionNode>& trie) {
    for (const UInt16* entry = decompositionTbl; entry[0] != 0; entry = NextEntry(entry)) {
        if (entry[1] < 2) continue;
        CompositionNode& node = trie[Walk(trie, entry, entry[1])];
        node.result = entry[0];
        node.complete = true;
    }
}

bool BuildTrie(std::vector<CompositionNode>& trie) {
    trie.emplace_back();
    size_t firstOfLevel = 0;
    for (int level = 0; level < kMaxLevels; ++level) {
        size_t nextLevel = trie.size();
        if (!BuildLevel(trie, level, firstOfLevel)) return false;
        firstOfLevel = nextLevel;
    }
    MarkResults(trie);
    return trie.size() == kExpectedNodes;
}

UnicodeTables BuildTables() {
    UnicodeTables tables;
    try {
        tables.built = FillHighBytes(tables) && BuildTrie(tables.trie);
    } catch (const std::bad_alloc&) {
        tables.built = false;
    }
    return tables;
}

const UnicodeTables& Tables() {
    static const UnicodeTables sTables = BuildTables();
    return sTables;
}

const UnicodeTables& BuiltTables() {
    const UnicodeTables& tables = Tables();
    if (!tables.built) LException::Throw(kUnicodeTablesErr);
    return tables;
}

const UInt16* FindEntry(const UnicodeTables& tables, UniChar ch) {
    const auto& page = tables.highBytes[ch >> 8];
    return page ? (*page)[ch & 0xFF] : nullptr;
}

void Decompose(const UnicodeTables& tables, const UniChar* units, size_t count, size_t limit,
               std::vector<UniChar>& out) {
    // Most characters stay as they are: room for them all at once.
    out.reserve(out.size() + std::min(count, limit));
    for (size_t i = 0; i < count && out.size() < limit; ++i) {
        const UInt16* entry = FindEntry(tables, units[i]);
        if (!entry) {
            out.push_back(units[i]);
            continue;
        }
        for (UInt16 k = 0; k < entry[1] && out.size() < limit; ++k)
            out.push_back(entry[2 + k]);
    }
}

// The compositions along the longest walk from units[0]: only nodes where an
// entry ends count, so that a walk which stops on a mere prefix gives back the
// characters after the last complete one instead of losing them.
std::vector<UnicodeComposition> Compositions(const UnicodeTables& tables, const UniChar* units,
                                             size_t count) {
    std::vector<UnicodeComposition> found;
    if (count == 0) return found;
    UInt16 node = tables.trie[0].Child(units[0]);
    for (size_t i = 1; node != 0 && i < count; ++i) {
        node = tables.trie[node].Child(units[i]);
        if (node != 0 && tables.trie[node].complete) found.push_back({i + 1, tables.trie[node].result});
    }
    return found;
}

std::vector<UniChar> Recompose(const UnicodeTables& tables, const UniChar* units, size_t count) {
    std::vector<UniChar> out;
    out.reserve(count);
    for (size_t i = 0; i < count;) {
        std::vector<UnicodeComposition> found = Compositions(tables, units + i, count - i);
        if (found.empty()) {
            out.push_back(units[i++]);
            continue;
        }
        out.push_back(found.back().composed);
        i += found.back().length;
    }
    return out;
}

void ToHFSUniStr(const std::vector<UniChar>& units, HFSUniStr255& out) {
    size_t length = std::min(units.size(), kHFSUniStrMax);
    std::copy_n(units.begin(), length, out.unicode);
    out.length = UInt16(length);
}

size_t ClampedLength(const HFSUniStr255& in) {
    return std::min<size_t>(in.length, kHFSUniStrMax);
}

} // namespace

bool InitUnicodeTransformer() {
    return Tables().built;
}

std::vector<UniChar> DecomposeUnicode(const UniChar* units, size_t count) {
    std::vector<UniChar> out;
    Decompose(BuiltTables(), units, count, SIZE_MAX, out);
    return out;
}

std::vector<UniChar> ReComposeUnicode(const UniChar* units, size_t count) {
    return Recompose(BuiltTables(), units, count);
}

void DecomposeUnicode(const HFSUniStr255& in, HFSUniStr255& out) {
    std::vector<UniChar> units;
    Decompose(BuiltTables(), in.unicode, ClampedLength(in), kHFSUniStrMax, units);
    ToHFSUniStr(units, out);
}

void ReComposeUnicode(const HFSUniStr255& in, HFSUniStr255& out) {
    ToHFSUniStr(Recompose(BuiltTables(), in.unicode, ClampedLength(in)), out);
}

std::vector<UnicodeComposition> CompositionsAt(const UniChar* units, size_t count) {
    return Compositions(BuiltTables(), units, count);
}

size_t CountDecompositionEntries() {
    return BuiltTables().entries;
}

size_t CountCompositionNodes() {
    return BuiltTables().trie.size();
}
