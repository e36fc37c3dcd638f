// One fork of a file, open for reading for the life of the object, read in
// order from its start. The sectorizer copies every file of a volume through
// one: it opens the fork straight from the item's reference, without the
// program's file objects, whose naming costs more than reading a small file.
#pragma once

#include "files/Files.h"
#include "src/foundation/core/Int64.h"

class StForkReader {
public:
    // Throws the File Manager's error when the fork cannot be opened.
    StForkReader(const FSRef& file, bool resourceFork);
    ~StForkReader();
    StForkReader(const StForkReader&) = delete;
    StForkReader& operator=(const StForkReader&) = delete;

    Int64 GetLength() const;
    // The next count bytes; eofErr when the fork ends before them.
    void ReadSome(void* buffer, long count);

private:
    FSIORefNum fFork = 0;
    SInt64 fMark = 0;
};
