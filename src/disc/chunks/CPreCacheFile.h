// The file a track is read into before a write that cannot read it at the
// same time: made new and private in the user's temporary folder of the
// disk-cache volume, deleted with the content that reads it.
#pragma once

#include "src/foundation/files/CBigFile.h"

class CPreCacheFile : public CBigFile {
public:
    static constexpr OSType kCreator = 'ZAv3';
    static constexpr OSType kType = 'BACK';

    // Makes the file on the volume, opened for reading and writing, length
    // bytes long, the mark at 0.
    CPreCacheFile(short volume, Int64 length);
    // Deletes the file when it is still there.
    ~CPreCacheFile() override;

    // The files of a run that ended without deleting its own.
    static void RemoveLeftovers(short volume);

private:
    SInt32 fHold = -1;
};
