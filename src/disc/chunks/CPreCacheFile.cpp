/*
 * Creates a held temporary file, opens it at a fixed size and deletes it together with its object.
 * The constructor takes the hold first, and both its failure path and the destructor give the hold
 * back last, after trying to close and delete the file.
 */
#include "src/disc/chunks/CPreCacheFile.h"

#include "files/folders/FSTemporaryFiles.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/TFSSpec.h"

#include <cstring>

namespace {
constexpr char kPrefix[] = "kavor-precache-";

void SetTypeAndCreator(const TFSSpec& spec) {
    FSCatalogInfo info{};
    FileInfo finder{CPreCacheFile::kType, CPreCacheFile::kCreator, 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    FSRef ref = spec.GetFSRef();
    FailOSErr(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
}
} // namespace

CPreCacheFile::CPreCacheFile(short volume, Int64 length) : CBigFile(false, false) {
    FSRef folder;
    HFSUniStr255 name;
    FailOSErr(FSMakeTemporaryFile(volume, kPrefix, &folder, &name, &fHold));
    // A constructor that throws gets no destructor call for its own class, so the catch closes,
    // deletes and releases here before it passes the failure on.
    try {
        Specify(TFSSpec(folder, TCFString(name.length, name.unicode)));
        SetTypeAndCreator(GetFSSpec());
        Open(fsRdWrPerm);
        Allocate(length);
        SetLength(length);
        SetMark(Int64(0));
    } catch (...) {
        try {
            if (IsOpen()) Close();
            ThrowOut();
        } catch (...) {
        }
        FSReleaseTemporaryFile(fHold);
        throw;
    }
}

// A file whose copy failed goes too; nothing of a track outlives its use.
CPreCacheFile::~CPreCacheFile() {
    // Closing and deleting have separate try blocks, so a failed close still lets the deletion and
    // the release run, and neither failure leaves the destructor.
    try {
        if (IsOpen()) Close();
    } catch (...) {
    }
    try {
        if (ExistsOnDisk()) ThrowOut();
    } catch (...) {
    }
    FSReleaseTemporaryFile(fHold);
}

void CPreCacheFile::RemoveLeftovers(short volume) {
    FSRemoveStaleTemporaryFiles(volume, kPrefix);
}
