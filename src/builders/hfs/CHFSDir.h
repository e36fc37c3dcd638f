// An in-memory copy of a folder of a mounted Mac volume, read item by item
// from the volume's catalog through the File Manager. Each folder keeps one
// tHFSNode per item (numbered from 1; index 0 is the folder itself, whose
// record lives in its parent) and owns the CHFSDir of each subfolder. The
// catalog builder reads the tree through CDir.
#pragma once

#include "files/Files.h"
#include "src/builders/CBBArray.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/tHFSNode.h"

class CHFSRootDir;

// The Finder information of a catalog entry (the platform's FInfo and FXInfo,
// or DInfo and DXInfo) into a record, in its stored form.
void StoreFinderInfo(bool folder, const void* info, const void* extInfo, tHFSNode& node);
class CHFSLayout;
class CLeafNodeList;
class CProgressIndicator;
class CSectorizer;

class CHFSDir : public CBBArray, public CDir {
public:
    CHFSDir(CHFSDir* parent, short volume, UInt32 folderID, UInt32 created, UInt32 modified, long itemCount);
    ~CHFSDir() override;

    virtual void DisposeSubDirs();
    // Appends the item the catalog describes; the new item count, or 0 for the
    // volume's temporary-items folder, which is left out when in the root.
    virtual long AddHFSNode(CInfoPBRec& info);
    // Reads this folder; its subfolders are marked read without being read.
    // noErr once the folder's end is reached, else the failure that stopped
    // the read.
    virtual OSErr Parse(CProgressIndicator* progress = nullptr);
    // Reads this folder and every subfolder not yet read, marking each; the
    // first failure of any of them.
    virtual OSErr ParseAll(CProgressIndicator* progress = nullptr);
    virtual long GetLevel();
    virtual CHFSDir* GetParent() { return fParent; }
    virtual CHFSRootDir* GetRoot() { return fRoot; }
    // ":" and the volume name for the root folder; the parent's path, ":" and
    // the item's name for an item.
    virtual void GetFullPath(long index, TCFString& path);
    virtual tHFSNode* GetNodePtr(long index);
    // The first item whose name matches, case and diacritics ignored; 0 when
    // none.
    virtual long FindMacName(const TCFString& name);
    OSErr GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) override;
    OSErr GetMacName(TCFString& name, long index) override;
    virtual OSErr Remove();
    virtual OSErr RemoveNode(long index);
    virtual OSErr AdoptNode(tHFSNode& node);
    virtual void GetNode(tHFSNode& node);
    virtual OSErr GetNode(long index, tHFSNode& node);
    virtual long CountDirectories();
    virtual long GetNumFiles();
    virtual long GetNumSubDirectories();
    virtual long FindSubDir(CHFSDir* dir);
    virtual CHFSDir* GetSubDir(long index);
    virtual tHFSNode* GetSubDirInfo(CHFSDir* dir, tHFSNode* node);
    virtual void SetNodePos(long index, long position);
    // One line per item, indented by tabs to the folder's level, recursively.
    virtual void Dump(short refNum);
    // The resource fork, then the data fork, each from the hard-disk cache
    // when cached, else from memory when loaded, else from the file.
    virtual void WriteFileData(long index, CSectorizer* sectorizer);
    // Order keys for a rebuilt volume: this folder's items, then each
    // subfolder's, depth first; counter gives the next key.
    virtual void Optimize(long& counter, CProgressIndicator* progress);
    virtual void OptimizeSelf(long& counter, CProgressIndicator* progress);
    // The next key to the first item of that name (case ignored), if any.
    virtual void SetFilePos(const TCFString& name, long& counter);
    // Every file of this folder into the layout with its key (one given
    // when it has none); the cache references are cleared.
    virtual void CreateLayout(CHFSLayout* layout, CProgressIndicator* progress);
    virtual void CreateLayoutAll(CHFSLayout* layout, CProgressIndicator* progress);
    virtual void CacheDataFork(long index);
    virtual void CacheResourceFork(long index);
    virtual void SetCacheRef(long index, long dataRef, long resourceRef);
    virtual OSErr GetFSSpec(long index, FSSpec* spec);
    virtual void GetTreeInfo(tHFSTreeInfo& info, long blockSize);
    bool IsDirectory(long index) override;
    UInt32 GetParentCatalogID(long index) override;
    UInt32 GetCatalogID(long index) override;
    virtual void CreateLeafNodeListAll(CLeafNodeList* list, CProgressIndicator* progress);
    virtual void CreateLeafNodeList(CLeafNodeList* list, CProgressIndicator* progress);
    virtual void LoadResourceForkIntoMemory(long index);
    virtual void LoadDataForkIntoMemory(long index);
    OSErr GetDirItemInfo(long index, tDirItemInfo& info) override;
    virtual OSErr VerifyNode(tHFSNode* node);

    short GetVolume() const { return fVolume; }
    UInt32 GetFolderID() const { return fFolderID; }

protected:
    virtual OSErr ParsePrivate(CProgressIndicator* progress);
    virtual void AddToPath(long index, TCFString& path);
    bool InRange(long index) const { return index >= 1 && index <= fCount; }
    void SetSubfolderParent(CHFSRootDir* root);
    // Whether the item has a file ID on its volume (a file thread record).
    bool HasFileID(const tHFSNode& node);
    void LoadFork(long index, bool resource);

    CHFSRootDir* fRoot;
    CHFSDir* fParent;
    short fVolume;
    UInt32 fFolderID;
    UInt32 fCreated;
    UInt32 fModified;
};
