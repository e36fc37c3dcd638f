// A folder of a tree as the catalog builder sees it, held in memory: names,
// IDs, kinds and fork lengths of its items, and its subfolders.
#pragma once

#include "files/Files.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/CLeafNodeList.h"
#include "src/foundation/text/TCFString.h"

#include <memory>
#include <string>
#include <vector>

// Answers the CDir queries from a vector in memory, so a catalog list can be filled without a
// disk. Index 0 means the folder itself and index i + 1 means fItems[i], a numbering that
// AddRecords and the overrides share. Build the tree with AddFolder and AddFile first, then call
// AddRecords on the root, which hands the list this folder and an index for each record.
class FakeDir : public CDir {
public:
    struct Item {
        std::u16string name;
        UInt32 id;
        std::unique_ptr<FakeDir> folder; // null for a file
        SInt64 dataLength = 0;
        SInt32 resourceLength = 0;
        UInt32 encoding = 0;
        bool fileThread = false;
    };

    FakeDir(std::u16string name, UInt32 id, UInt32 parentID)
        : fName(std::move(name)), fID(id), fParentID(parentID) {}

    // The returned pointer stays good as fItems grows, since the vector moves only the owning
    // unique_ptr. The name is kept twice, for lookups through the parent and through index 0.
    FakeDir* AddFolder(const std::u16string& name, UInt32 id) {
        auto folder = std::make_unique<FakeDir>(name, id, fID);
        FakeDir* raw = folder.get();
        fItems.push_back({name, id, std::move(folder)});
        return raw;
    }
    // The reference points into the vector, so set fields such as fileThread or encoding before
    // adding another item, which may move the storage.
    Item& AddFile(const std::u16string& name, UInt32 id, SInt64 data = 0, SInt32 resource = 0) {
        fItems.push_back({name, id, nullptr, data, resource});
        return fItems.back();
    }

    // The records of this folder and those below, as a tree builder adds
    // them: the folder's thread, the root's own record, each item's record
    // and file thread.
    void AddRecords(CLeafNodeList& list, bool isRoot = true) {
        list.AddItem(this, 0, true);
        // A subfolder skips this because its parent's loop has already added its record.
        if (isRoot) list.AddItem(this, 0, false);
        for (size_t i = 0; i < fItems.size(); ++i) {
            list.AddItem(this, long(i + 1), false);
            if (fItems[i].fileThread) list.AddItem(this, long(i + 1), true);
        }
        // Subfolders wait until this folder's items are all in: a root holding folder A and file B
        // gives A, B, then A's thread and contents.
        for (Item& item : fItems)
            if (item.folder) item.folder->AddRecords(list, false);
    }

    OSErr GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) override {
        const std::u16string& text = index == 0 ? fName : fItems.at(size_t(index - 1)).name;
        name.length = UInt16(text.size());
        // Nothing limits the copy, so a name must fit the 255 units of HFSUniStr255.
        for (size_t i = 0; i < text.size(); ++i)
            name.unicode[i] = text[i];
        // Callers may pass null when they don't want the encoding.
        if (encoding) *encoding = index == 0 ? 0 : fItems.at(size_t(index - 1)).encoding;
        return noErr;
    }
    OSErr GetMacName(TCFString& name, long index) override {
        const std::u16string& text = index == 0 ? fName : fItems.at(size_t(index - 1)).name;
        name = TCFString(text.size(), reinterpret_cast<const unsigned short*>(text.data()));
        return noErr;
    }
    bool IsDirectory(long index) override {
        return index == 0 || fItems.at(size_t(index - 1)).folder != nullptr;
    }
    UInt32 GetParentCatalogID(long index) override { return index == 0 ? fParentID : fID; }
    UInt32 GetCatalogID(long index) override { return index == 0 ? fID : fItems.at(size_t(index - 1)).id; }
    OSErr GetDirItemInfo(long index, tDirItemInfo& info) override {
        // Clearing first leaves zero in each field not set below, such as the fork lengths of a
        // folder asked about itself.
        info = tDirItemInfo{};
        info.creationDate = 0xB0000000;
        info.modificationDate = 0xB0000100;
        info.catalogID = GetCatalogID(index);
        if (index == 0) {
            info.valence = UInt32(fItems.size());
            return noErr;
        }
        const Item& item = fItems.at(size_t(index - 1));
        // Counts direct children only, matching what the subfolder reports for its own index 0.
        info.valence = item.folder ? UInt32(item.folder->fItems.size()) : 0;
        info.fileThread = item.fileThread;
        info.dataLength = Int64(item.dataLength);
        info.resourceLength = item.resourceLength;
        info.finderInfo[0] = 'T';
        return noErr;
    }

    std::u16string fName;
    UInt32 fID, fParentID;
    // Order matters: a position here plus one is the item's index.
    std::vector<Item> fItems;
};
