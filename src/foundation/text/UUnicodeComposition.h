// Decomposition and recomposition of Unicode names by the built-in table of
// HFS Plus names (UnicodeDecompositionTable). The tables are built once, on
// first use by any thread, and kept for the run.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

#include <cstddef>
#include <vector>

// The status of a composition table that could not be built.
inline constexpr SInt32 kUnicodeTablesErr = -13780;

// Builds the tables once; false when they cannot be built.
bool InitUnicodeTransformer();

// Every character that the table decomposes is replaced by its decomposition;
// the output stops at 255 characters. Throws kUnicodeTablesErr when the
// tables cannot be built.
void DecomposeUnicode(const HFSUniStr255& in, HFSUniStr255& out);
// Every run of characters that the table composes is replaced by its composed
// character; characters that start no composition are copied. Single-character
// decompositions are never undone. Throws kUnicodeTablesErr like the above.
void ReComposeUnicode(const HFSUniStr255& in, HFSUniStr255& out);

// The same over text of any length.
std::vector<UniChar> DecomposeUnicode(const UniChar* units, size_t count);
std::vector<UniChar> ReComposeUnicode(const UniChar* units, size_t count);

// The composed character that the text begins with, for converters that have
// a byte for a composed character but not for its parts: the longest sequence
// of two or more units that the table composes into a character accepted by
// accept. Gives the number of units it covers (0 when none) and the character.
template <typename Accept>
size_t ComposeAt(const UniChar* units, size_t count, Accept accept, UniChar& composed);

// --- for tests and for ComposeAt

// The number of entries of the decomposition table and the number of nodes of
// the composition trie built from it.
size_t CountDecompositionEntries();
size_t CountCompositionNodes();

// The compositions that the text begins with, shortest first: for each, the
// units it covers and the composed character. Throws like the above.
struct UnicodeComposition {
    size_t length;
    UniChar composed;
};
std::vector<UnicodeComposition> CompositionsAt(const UniChar* units, size_t count);

template <typename Accept>
size_t ComposeAt(const UniChar* units, size_t count, Accept accept, UniChar& composed) {
    std::vector<UnicodeComposition> found = CompositionsAt(units, count);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (accept(it->composed)) {
            composed = it->composed;
            return it->length;
        }
    }
    return 0;
}
