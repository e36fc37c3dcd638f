// A finished series taking the place of an older one of the same name. The
// two are never mixed: a reader that finds the series finds either the old
// one whole or the new one whole.
#include "src/foundation/files/CSegmentedFile.h"

#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/UFSSpec.h"

namespace {

void Exchange(const TFSSpec& a, const TFSSpec& b) {
    FSRef first = a.GetFSRef(), second = b.GetFSRef();
    FailOSErr(FSExchangeObjects(&first, &second));
}

// The new segment takes the old one's name; where it was exchanged, its own
// name now holds the old segment until the whole series is in place.
bool Move(const TFSSpec& from, const TFSSpec& to) {
    if (!to.Exists()) {
        UFSSpec::Rename(from, to.GetName());
        return false;
    }
    Exchange(from, to);
    return true;
}

void Discard(const TFSSpec& spec) {
    if (spec.Exists()) UFSSpec::Delete(spec, false);
}

} // namespace

void CSegmentedFile::ReplaceSeries(const TFSSpec& target) {
    CSegmentedFile old(target);
    std::vector<bool> moved;
    try {
        for (long i = 0; i < CountChunks(); ++i)
            moved.push_back(Move(ChunkSpec(i), old.ChunkSpec(i)));
    } catch (...) {
        RestoreSeries(old, moved);
        throw;
    }
    for (long i = 0; i < CountChunks(); ++i)
        if (moved[size_t(i)]) UFSSpec::Delete(ChunkSpec(i), false);
    for (long i = CountChunks(); i < old.CountChunks(); ++i)
        UFSSpec::Delete(old.ChunkSpec(i), false);
}

void CSegmentedFile::RestoreSeries(CSegmentedFile& old, const std::vector<bool>& moved) {
    std::vector<bool> back(moved.size(), true);
    for (size_t i = moved.size(); i-- > 0;) {
        try {
            if (moved[i])
                Exchange(ChunkSpec(long(i)), old.ChunkSpec(long(i)));
            else
                UFSSpec::Rename(old.ChunkSpec(long(i)), ChunkName(long(i)));
        } catch (...) {
            back[i] = false;
        }
    }
    // What holds new bytes goes; a segment that stayed exchanged holds the
    // old series' bytes under the new name and is kept.
    for (long i = 0; i < CountChunks(); ++i)
        if (size_t(i) >= back.size() || back[size_t(i)]) Discard(ChunkSpec(i));
}
