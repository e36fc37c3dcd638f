/*
 * Walks two folder trees side by side and reports what is missing, extra or different. The first
 * tree is sized, then each pair of folders is listed and matched; files are compared at once,
 * while matching sub-folders are collected as id pairs for the recursion that follows. Bytes and
 * files of the first tree are counted as done whether they were read, skipped or missing from the
 * second, which keeps the progress in line with the total. The option to ignore .DS_Store has to
 * reach both the sizing and the listings.
 */
#include "src/ui/compare/CFolderComparer.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/FSObjectFunctor.h"
#include "src/foundation/files/UDirectoryWalker.h"
#include "src/ui/compare/CCompareReporter.h"
#include "src/ui/compare/DirectorySizeFunctor1.h"

#include <algorithm>

namespace {

constexpr OSErr kFolderMissingInCopy = -120;

// Collects one listing entry per item: node flags, node id and both forks.
class DirectoryListingFunctor : public FSObjectFunctor {
public:
    explicit DirectoryListingFunctor(CFolderComparer::Listing& listing)
        : FSObjectFunctor(kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes),
          fListing(listing) {}
    bool ObjectFound(const FSRef& ref, const FSCatalogInfo* info) override {
        CFolderComparer::tDirListItem entry;
        entry.item = TFSSpec(ref);
        if (info->nodeFlags & kFSNodeIsDirectoryMask) {
            entry.folderID = info->nodeID;
        } else {
            // Lengths are filled in for files alone; a folder's entry keeps both at 0.
            entry.dataLength = Int64(info->dataLogicalSize);
            entry.resourceLength = Int64(info->rsrcLogicalSize);
        }
        fListing.push_back(entry);
        return false;
    }

private:
    CFolderComparer::Listing& fListing;
};

const TCFString& DSStoreName() {
    static const TCFString name(".DS_Store");
    return name;
}

} // namespace

CFolderComparer::CFolderComparer(CCompareReporter* director, const TFSSpec& first, const TFSSpec& second,
                                 unsigned long options)
    : CComparer(director, first, second), fOptions(options) {}

bool CFolderComparer::IsDSStoreName(const TCFString& name) {
    return name == DSStoreName();
}

bool CFolderComparer::SameTypeAndName(const tDirListItem& entry, const tDirListItem& item) {
    if ((entry.folderID != 0) != (item.folderID != 0)) return false;
    return entry.item.GetName().CompareTo(item.item.GetName(), kCFCompareCaseInsensitive) == 0;
}

std::unique_ptr<CFolderComparer::Listing> CFolderComparer::GetDirectoryListing(const TFSSpec& folder,
                                                                               unsigned long options) {
    auto listing = std::make_unique<Listing>();
    FSRef ref;
    if (!folder.IsFolder() || !folder.GetFSRef(ref)) LException::Throw(dirNFErr);
    DirectoryListingFunctor functor(*listing);
    if (OSErr err = UDirectoryWalker::WalkDirectory(ref, &functor)) LException::Throw(err);
    if (options & kIgnoreDSStore)
        std::erase_if(*listing, [](const tDirListItem& entry) { return IsDSStoreName(entry.item.GetName()); });
    return listing;
}

void CFolderComparer::CalcJobSize() {
    fDone = 0;
    // The files that the listings leave out must be left out here too, or the total would hold
    // bytes that are never counted as done.
    DirectorySizeFunctor1 sizes((fOptions & kIgnoreDSStore) != 0);
    UDirectoryWalker::Walk(fFirst, &sizes);
    fJobSize = sizes.fTotalBytes;
    fTotalFiles = sizes.fFileCount;
    fTotalFolders = sizes.fFolderCount;
    fFilesDone = 0;
    // Comes last, since the shift and step are worked out from the job size set above.
    CalcJobSizeReductor();
}

void CFolderComparer::GetJobDone() {
    if (!fFirst.IsFolder() || !fSecond.IsFolder()) LException::Throw(paramErr);
    CalculateValuesForProgress();
    CompareFolders(fFirst.GetNodeID(), fSecond.GetNodeID());
}

void CFolderComparer::CompareFolders(UInt32 firstID, UInt32 secondID) {
    // The recursion starts after the call below has returned and freed both listings, so just the
    // id pairs of each level stay in memory on the way down.
    std::vector<tFolderPair> pairs;
    CompareTwoFolders(firstID, secondID, pairs);
    for (const tFolderPair& pair : pairs) CompareFolders(pair.first, pair.second);
}

void CFolderComparer::MissingFromSecond(const tDirListItem& entry) {
    tMismatch mismatch;
    mismatch.item = entry.item;
    mismatch.fork = tMismatch::kWholeItem;
    if (entry.folderID != 0) {
        mismatch.code = tMismatch::kFolderOnlyInFirst;
        mismatch.number = kFolderMissingInCopy;
        // A missing folder gives one mismatch, but its whole content is counted as done. With 3
        // files of 5000 bytes in all below it, progress moves by 5000 and the file count by 3.
        DirectorySizeFunctor1 below((fOptions & kIgnoreDSStore) != 0);
        UDirectoryWalker::Walk(entry.item, &below);
        UpdateProgress(below.fTotalBytes);
        fFilesDone += below.fFileCount;
    } else {
        fDirector->SetCurrentFile(entry.item);
        mismatch.code = tMismatch::kFileOnlyInFirst;
        mismatch.number = fnfErr;
        UpdateProgress(entry.dataLength + entry.resourceLength);
        ++fFilesDone;
    }
    fDirector->AddMismatch(mismatch);
}

void CFolderComparer::CompareTwoFolders(UInt32 firstID, UInt32 secondID, std::vector<tFolderPair>& pairs) {
    // Both listings are owned here, so they go also when a stop passes.
    std::unique_ptr<Listing> first = GetDirectoryListing(TFSSpec(fFirst.GetVolume(), firstID), fOptions);
    std::unique_ptr<Listing> second = GetDirectoryListing(TFSSpec(fSecond.GetVolume(), secondID), fOptions);
    for (const tDirListItem& a : *first) {
        // The first entry of the same kind and name wins, so with names that differ in case alone
        // the listing order decides which two are paired.
        auto match = std::find_if(second->begin(), second->end(),
                                  [&a](const tDirListItem& b) { return SameTypeAndName(a, b); });
        if (match == second->end()) {
            MissingFromSecond(a);
        } else {
            if (a.folderID != 0) {
                pairs.push_back({a.folderID, match->folderID});
            } else {
                fDirector->SetCurrentFile(a.item);
                CompareFileItems(a, *match);
                ++fFilesDone;
            }
            // A partner can be used once. If the first folder holds "Readme" and "README" and the
            // second just "README", one is matched and the other reported as missing. The erase
            // also invalidates the iterator, so it must follow the last use of the match.
            second->erase(match);
        }
        fDirector->SetItemsCompleted(long(fFilesDone), long(fTotalFiles));
    }
    // What is left found no partner. The job size covers the first tree alone, so no progress is
    // counted for these.
    for (const tDirListItem& b : *second) {
        tMismatch mismatch;
        mismatch.code = b.folderID != 0 ? tMismatch::kFolderOnlyInSecond : tMismatch::kFileOnlyInSecond;
        mismatch.number = 0;
        mismatch.item = b.item;
        mismatch.fork = tMismatch::kWholeItem;
        fDirector->AddMismatch(mismatch);
    }
}

void CFolderComparer::CompareFileItems(const tDirListItem& first, const tDirListItem& second) {
    const Int64 doneBefore = fDone;
    tCompareInfo info;
    info.first = first.item;
    info.second = second.item;
    // A fork is read when both lengths are equal and above 0. With data forks of 500 and 500 bytes
    // and two empty resource forks, the data fork alone is selected.
    if (first.resourceLength == second.resourceLength && first.resourceLength > Int64(0))
        info.forks |= kSelectResourceFork;
    if (first.dataLength == second.dataLength && first.dataLength > Int64(0)) info.forks |= kSelectDataFork;
    OSErr status = noErr;
    if (info.forks) status = CompareFiles(info);
    // Unequal forks are selected after the comparison: AddResult needs the bit to report them, but
    // set earlier it would have CompareFiles open them for nothing.
    if (first.resourceLength != second.resourceLength) {
        info.resourceFork.kind = tMismatch::kLengthsDiffer;
        info.resourceFork.code = 0;
        info.forks |= kSelectResourceFork;
    }
    if (first.dataLength != second.dataLength) {
        info.dataFork.kind = tMismatch::kLengthsDiffer;
        info.dataFork.code = 0;
        info.forks |= kSelectDataFork;
    }
    // No selected fork could be compared, so the file is reported as missing, and this replaces a
    // length difference noted above.
    if (status != noErr) {
        info.resourceFork = {tMismatch::kFileOnlyInFirst, fnfErr};
        info.dataFork = {tMismatch::kFileOnlyInFirst, fnfErr};
    }
    AddResult(info);
    // Brings the count up to the file's full size. For 1000 data bytes that differ in the first
    // block and 300 equal resource bytes, 300 - 144 = 156 were counted, so 1144 are added here.
    const Int64 full = doneBefore + first.resourceLength + first.dataLength;
    if (fDone < full) UpdateProgress(full - fDone);
}
