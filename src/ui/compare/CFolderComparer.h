// Compares two folder trees: items are matched by kind and name (ignoring
// case), items on one side only are reported, and matching files are
// compared fork by fork. Each level is finished before its sub-folders.
#pragma once

#include "src/ui/compare/CComparer.h"

#include <memory>
#include <vector>

class CFolderComparer : public CComparer {
public:
    // Listing option: leave out items named ".DS_Store".
    static constexpr unsigned long kIgnoreDSStore = 1;

    struct tDirListItem {
        TFSSpec item;
        // The folder's node id; 0 for a file.
        UInt32 folderID = 0;
        Int64 resourceLength = 0;
        Int64 dataLength = 0;
    };
    struct tFolderPair {
        UInt32 first = 0;
        UInt32 second = 0;
    };
    using Listing = std::vector<tDirListItem>;

    CFolderComparer(CCompareReporter* director, const TFSSpec& first, const TFSSpec& second,
                    unsigned long options);

    void CalcJobSize() override;
    // Two items that are not both folders throw -50.
    void GetJobDone() override;

    // The items directly inside the folder in the file system's order. A
    // folder that cannot be listed (gone, unreadable) throws its status:
    // an empty listing would pass for an empty folder.
    static std::unique_ptr<Listing> GetDirectoryListing(const TFSSpec& folder, unsigned long options);
    // Exact and case-sensitive, as the Finder writes it.
    static bool IsDSStoreName(const TCFString& name);
    // Both folders or both files, with names equal ignoring case.
    static bool SameTypeAndName(const tDirListItem& entry, const tDirListItem& item);

    unsigned long GetTotalFiles() const { return fTotalFiles; }
    unsigned long GetTotalFolders() const { return fTotalFolders; }

private:
    void CompareFolders(UInt32 firstID, UInt32 secondID);
    void CompareTwoFolders(UInt32 firstID, UInt32 secondID, std::vector<tFolderPair>& pairs);
    void CompareFileItems(const tDirListItem& first, const tDirListItem& second);
    void MissingFromSecond(const tDirListItem& entry);

    unsigned long fTotalFiles = 0;
    unsigned long fTotalFolders = 0;
    unsigned long fFilesDone = 0;
    unsigned long fOptions;
};
