// Files that changed while a disc was made from them. The volume's layout
// fixed each fork's length before its bytes were read, so a file that grew
// is cut to that length, one that shrank is padded, and one that was
// rewritten or deleted mid-read may hold a mix: the disc holds what was read.
// The reading threads note such files here; the one who started the write
// takes the list afterwards and tells the user, as archivers do.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

class UChangedFiles {
public:
    // A fork as it stands now; exists is false when it cannot be found.
    struct ForkState {
        bool exists = false;
        UInt64 length = 0;
        UTCDateTime modified{};
    };
    static ForkState StateOf(const FSSpec& file, bool resourceFork);
    static ForkState StateOf(const FSRef& file, bool resourceFork);
    // Notes the file when it changed from before to after, or when its length
    // is not the expected one (0: any length).
    static void Check(const FSSpec& file, const ForkState& before, const ForkState& after, Int64 expected);
    static void Note(const FSSpec& file);
    // The files noted since the last call, each once, in the order noted.
    static std::vector<TFSSpec> Take();
};
