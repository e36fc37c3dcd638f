#include "src/foundation/UDirectoryWalker.h"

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
    do {
        count = 0;
        OSErr err =
            FSGetCatalogInfoBulk(iterator, kBatch, &count, nullptr, FSCatalogInfoBitmap(functor->WhichInfo()),
                                 infos, refs, nullptr, nullptr);
        if (err != noErr && err != errFSNoMoreItems) break;
        bool stop = false;
        for (ItemCount i = 0; i < count && !stop; ++i)
            stop = functor->ObjectFound(refs[i], &infos[i]);
        if (stop) break;
    } while (count == kBatch);
    return FSCloseIterator(iterator);
}
