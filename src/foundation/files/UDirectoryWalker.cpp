/*
 * Reads a folder's listing in batches through one iterator and hands each item to the functor,
 * which may start a nested walk with its own iterator and buffers.
 */
#include "src/foundation/files/UDirectoryWalker.h"

namespace {

constexpr ItemCount kBatch = 10;

} // namespace

OSErr UDirectoryWalker::Walk(const TFSSpec& folder, FSObjectFunctor* functor) {
    FSRef ref;
    if (!folder.IsFolder() || !folder.GetFSRef(ref)) return noErr;
    return WalkDirectory(ref, functor);
}

OSErr UDirectoryWalker::WalkDirectory(const FSRef& folder, FSObjectFunctor* functor) {
    FSIterator iterator;
    if (OSErr err = FSOpenIterator(&folder, kFSIterateFlat, &iterator)) return err;
    FSCatalogInfo infos[kBatch];
    FSRef refs[kBatch];
    ItemCount count = 0;
    OSErr err = noErr;
    do {
        count = 0;
        err = FSGetCatalogInfoBulk(iterator, kBatch, &count, nullptr, FSCatalogInfoBitmap(functor->WhichInfo()),
                                   infos, refs, nullptr, nullptr);
        bool stop = false;
        // Items go out before err is examined, since a last, partly filled batch can arrive
        // together with errFSNoMoreItems: 23 items come as 10, 10 and 3.
        for (ItemCount i = 0; i < count && !stop; ++i)
            stop = functor->ObjectFound(refs[i], &infos[i]);
        if (stop) err = noErr;
        // Leaves only the loop, so the iterator is still closed below.
        if (stop || err != noErr) break;
    } while (count == kBatch);
    OSErr closeErr = FSCloseIterator(iterator);
    // The walk's own failure counts first; the folder's end is no failure.
    if (err != noErr && err != errFSNoMoreItems) return err;
    return closeErr;
}
