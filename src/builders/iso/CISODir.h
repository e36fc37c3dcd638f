// One directory of the ISO tree of a data track: a table of the 200-byte
// entry nodes (1-based), plus what the directory knows of itself (where it was
// read from, its dates, its places in the volume being built).
//
// Addressing: a directory is named by its directory id (GetID), a 32-bit
// number given out by CISODirRegistry; an entry by the id and its index.
// Index 0 names the directory itself, as the entry that describes it in its
// parent (the root's own node for the root). Indexes are positions: they shift
// when entries are removed, moved or sorted. Every index that comes from
// outside is checked against the table.
//
// The tree belongs to the main thread; nothing here locks. A build thread may
// read it while no one edits it.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/builders/CBBArray.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/iso/tISONode.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/sectors/CForkReadPlan.h"

#include <vector>

class CArray;
class CHFSResolver;
class CISODirVisitor;
class CISOLayout;
class CISORootDir;
class CISOSaver;
class CLeafNodeList;
class CProgressIndicator;
class CReader;
class CSectorizer;
union CInfoPBRec;
struct ISODirectoryRecord;
struct tISOScannerInfo;
struct tISOTreeInfo;
struct tISOVolumeRef;

// Items that could not be reached while a folder was read.
using TFSSpecList = std::vector<TFSSpec>;

// A directory id and an entry index, as the lists of bad names hold them.
struct tISOEntryRef {
    UInt32 dirID;
    SInt32 index;
};

class CISODir : public CBBArray, public CDir {
public:
    static constexpr short kBlockSize = 3;
    static constexpr long kMaxCountHint = 500;

    // A directory read from (volume, dirID), or made by program (volume 0).
    // Its table is sized for min(countHint, 500) entries.
    CISODir(CISODir* parent, short volume, long dirID, unsigned long created, unsigned long modified,
            unsigned char invisible, unsigned short countHint);
    // A directory described by a node read from a disc or a saved tree.
    CISODir(CISODir* parent, tISONode& node);
    // Deletes (or gives back) every subdirectory and lets go of every entry's
    // name, handle and contents object.
    ~CISODir() override;

    // The directory's id; ID2Dir gives the directory back, or null for an id
    // that names no live directory.
    UInt32 GetID() const { return fID; }
    static CISODir* ID2Dir(UInt32 id);

    // ---- catalog interface
    OSErr GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) override;
    OSErr GetMacName(TCFString& name, long index) override;
    OSErr GetNameEncoding(long index, unsigned long& encoding) override;
    bool IsDirectory(long index) override;
    UInt32 GetParentCatalogID(long index) override;
    UInt32 GetCatalogID(long index) override;
    OSErr GetDirItemInfo(long index, tDirItemInfo& info) override;

    // ---- reading folders
    // One level: subfolders come with empty tables and to-parse set.
    virtual void Parse(unsigned char aliasOption, short macVolume, TFSSpecList* unresolved);
    // Every level.
    virtual void ParseAll(unsigned char aliasOption, short macVolume, TFSSpecList* unresolved);
    // Makes and appends the node of one catalog item; gives its index, or 0
    // when the item was left out as special.
    virtual long AddHFSPlusNode(FSSpec& spec, FSCatalogInfo& info, HFSUniStr255& name, CFStringRef macName,
                                unsigned char aliasOption, short macVolume, TFSSpecList* unresolved,
                                unsigned char toParse);
    virtual void FilterSpecialFiles(unsigned char filter);
    static void NoteRead(TFSSpecList* list, const FSSpec& item);
    bool TargetNameTaken(const TCFString& name);
    virtual bool IsSpecialFileOrFolder(const CInfoPBRec* info);
    virtual bool IsSpecialFileOrFolder(const FSSpec& spec, const FSCatalogInfo& info);
    // The special-item test for an item named by its file reference.
    static bool Filter(const TFSSpec& spec);
    static bool Filter(short volume, long parentID, const unsigned char* name, long nodeID,
                       const FileInfo& finderInfo, bool isFolder);
    virtual bool IsParentFolder(short volume, long dirID);

    // ---- entries
    // Removes this directory from its parent (the root does nothing).
    virtual OSErr Remove();
    virtual OSErr RemoveNode(long index);
    // Appends the node (-48 for a name already here, ignoring case); a node
    // that has a subdirectory makes this directory its parent.
    virtual OSErr AdoptNode(tISONode& node);
    virtual void DisposeSubDirs();
    virtual CISODir* GetParent() const { return fParent; }
    virtual CISORootDir* GetRoot();
    // Null outside 0..count; valid until the table changes.
    virtual tISONode* GetNodePtr(long index);
    virtual OSErr GetNode(tISONode& node);
    virtual OSErr GetNode(long index, tISONode& node);
    virtual long CountDirectories();
    // -1 when sub is not a child.
    virtual long FindSubDir(const CISODir* sub);
    // Null for a file or an index outside 1..count.
    virtual CISODir* GetSubDir(long index);
    virtual OSErr GetSubDirInfo(const CISODir* sub, tISONode* node);
    virtual bool FindFSSpec(const FSSpec& spec, CISODir*& dir, long& index);
    virtual long GetNumFiles();
    virtual long GetNumSubDirectories();
    virtual OSErr GetFSSpec(long index, FSSpec* spec);
    virtual short GetHFSRefNum() const { return fSourceVolume; }
    // The folder on disk this directory was read from; 0 for none.
    UInt32 GetSourceDirID() const { return fSourceDirID; }
    // 1 for the root, one more per level below; a non-zero index adds 1.
    virtual long GetLevel(long index);
    // Visits every entry through the visitor's entry visit.
    void AcceptForEachNode(CISODirVisitor& visitor);

    // ---- flags
    virtual OSErr SetSubheader(long index, long subheader);
    virtual OSErr SetIsRTF(long index, unsigned char isRTF, unsigned char mixedForm);
    virtual bool IsRTF(long index, unsigned char* mixedForm);
    virtual OSErr SetIsExecutable(long index, unsigned char executable);
    virtual OSErr SetIsInvisible(long index, unsigned char invisible);
    virtual bool IsInvisible(long index);
    virtual OSErr SetIsLocked(long index, unsigned char locked);
    virtual bool IsLocked(long index);
    virtual bool IsBundle(long index);
    virtual OSErr SetUserFlags(long value, long index);
    virtual OSErr GetUserFlags(long& value, long index);
    virtual void ForgetResourceFork(long index);
    virtual bool IsCommonData(long index);
    // 0, or for an earlier-session entry 1 (2 when matched).
    virtual short GetSessionState(long index);
    virtual void SetCacheRef(long index, long dataRef, long resourceRef);
    virtual void SetMacRefNum(short volume);
    virtual bool HasMacReferences();
    // The real starts of this folder's (or the subtree's) common-data files
    // from the Mac volume that holds them; resource forks only when asked.
    virtual void ResolveSharedData(CHFSResolver& resolver, unsigned char withResources);
    virtual void ResolveSharedDataAll(CHFSResolver& resolver, unsigned char withResources);
    virtual void Offset(long blockOffset);

    // ---- layout
    virtual void CreateLayout(CISOLayout* layout);
    virtual void CreateLayoutAll(CISOLayout* layout);
    virtual void SetNodePos(long index, long position);
    // Places one file at *next and advances it (allocation: sectors per
    // allocation block).
    virtual void SetStartBlock(long index, long* next, short flags, long allocation);
    // ceil(bytes / 2048) rounded up to a whole number of allocation blocks.
    static long BytesToAllocationSectors(Int64 bytes, long allocation);

    // ---- names
    virtual void CreateISONames(short flags);
    virtual void CreateISONamesAll(short flags);
    // 0 when no entry has that base and extension.
    virtual long FindISOName(const unsigned char* name, const unsigned char* extension);
    virtual OSErr SetISOName(const unsigned char* name, const unsigned char* extension, long index);
    // The final name by the build flags.
    virtual OSErr GetISOName(unsigned char* out, short flags, long index);
    // 0 when none (compared ignoring case).
    virtual long FindMacName(const TCFString& name);
    virtual OSErr SetMacName(const TCFString& name, long index);
    virtual OSErr GetFullPath(long index, TCFString& path, short flags);
    virtual void AddToPath(long index, TCFString& path, short flags);
    using CompareFunction = int (*)(unsigned long, unsigned long);
    virtual void Sort(CompareFunction compare);
    virtual void SortAll(CompareFunction compare);
    // Counts the entries whose names will not survive the flags; appends
    // {id, index} pairs to the list when given.
    virtual long GetBadNames(short flags, CArray* list);
    // Comparisons of two entries (0-based) of the directory being sorted.
    static int CompareISONames(unsigned long a, unsigned long b);
    static int CompareMacNames(unsigned long a, unsigned long b);
    static int CompareJolietNames(unsigned long a, unsigned long b);

    // ---- directory records, path tables and volume production (defined
    // with the volume production). The root's own forms are chosen inside by
    // GetParent() == nullptr.
    short BuildOwnDirectoryRecord(ISODirectoryRecord* record, short flags);
    short BuildParentDirectoryRecord(ISODirectoryRecord* record, short flags);
    short BuildDirectoryRecord(tISONode* node, ISODirectoryRecord* record, short flags);
    void WriteDirectory(CSectorizer* sectorizer, short flags);
    void WriteAllDirectories(CSectorizer* sectorizer, short flags);
    void SetStartBlock(long block);
    long GetStartBlock(short flags);
    long GetDataLength(short flags);
    void WritePathTable(CSectorizer* sectorizer, short flags, unsigned char littleEndian);
    bool WritePathTableAll(CSectorizer* sectorizer, short flags, unsigned char littleEndian, short level);
    void GetTreeInfo(tISOTreeInfo& info, short flags);
    void CountAllocationBlocks(long& total, long blockSize);
    void WriteFileData(long entry, CSectorizer* sectorizer, short flags);
    // The forks WriteFileData copies from the entry's file, in its order
    // (at most two); answers their count.
    int GetFileForks(long entry, short flags, CForkReadPlan::Fork forks[2]);
    void Dump(short fileRef, short flags);

    // ---- UDF directories of a bridge volume (defined with the UDF builder).
    // Blocks count from the partition start the root keeps.
    // Adds this subtree's folders, files, data sectors and file entries.
    void GetUDFTreeInfo(tISOTreeInfo& info, unsigned char flags);
    // The identifier descriptors, then a file entry per entry, then an
    // attribute file entry per file with a resource fork.
    void WriteUDFDirectory(CSectorizer* sectorizer);
    void WriteAllUDFDirectories(CSectorizer* sectorizer);
    // The descriptor's bytes into fid; name holds the identifier's
    // d-characters (at most 255 bytes).
    long BuildFID(tISONode* node, UInt8* fid, long location, const UInt8* name, long nameLength);
    // The parent's descriptor: it points at the parent's file entry.
    virtual long BuildParentFID(UInt8* fid, long location);
    // The unique id of this directory's file entry; 0 for the root.
    UInt32 GetParentUniqueID();
    void BuildICB(tISONode* node, UInt8* entry, CSectorizer* sectorizer);
    void BuildEAICB(tISONode* node, UInt8* entry, CSectorizer* sectorizer);
    // The first sector and the 50-byte header of a fork's attribute file.
    void BuildResourceEAHeader(long resourceLength, CSectorizer* sectorizer);
    // The identifiers of the entries (0-based) as d-characters, cut to 255
    // bytes and kept unique within the directory.
    std::vector<std::vector<UInt8>> MakeUDFIdentifiers();

    // ---- saved trees. buffer is a 2048-byte work area handed down the
    // recursion.
    // The records of every entry in table order, then each subdirectory's.
    virtual void Save(CISOSaver& saver, char* buffer);
    // Reads the entries still to be read (fEntriesToRead), then each
    // subdirectory's, from a stream of the first format (V1) or of format 2.
    // depth counts the levels above; a deeper tree than kMaxSavedDepth gives
    // -50.
    virtual void OpenV1(CISOSaver& saver, char* buffer, long depth = 1);
    virtual void OpenV2(CISOSaver& saver, char* buffer, long depth = 1);
    // Drops what lay on a volume that is offline: deepest first, every file
    // on it, and a folder read from it once it is empty.
    virtual void RemoveOfflineItems();
    // Adds this subtree's files on the volume and its folders read from it.
    virtual void GetVolumeRef(tISOVolumeRef& ref);
    static constexpr long kMaxSavedDepth = 128;

    // ---- checks against the disk
    // Refreshes one file entry's sizes and dates from its file; gives the
    // file system's error (-43 for a file that is gone, or for an entry that
    // lost its data source when it was saved).
    virtual OSErr VerifyNode(tISONode* node);
    // -50 outside 1..count; 0 for a directory entry.
    virtual OSErr Verify(long index);
    // Appends a tISOMissingItem for every file entry that fails.
    virtual void Verify(CArray& missing, CProgressIndicator* progress);
    virtual void VerifyAll(CArray& missing, CProgressIndicator* progress);

    // ---- sessions of existing discs (sector numbers absolute; bad records
    // give -50, a directory whose first record does not point back -17035)
    // The node of a directory record whose length and name were checked.
    static void ISODirRecToISONode(ISODirectoryRecord* record, tISONode* node, tISOScannerInfo& info);
    // The XA field behind the record's name, or null.
    static const UInt8* FindXASystemUse(ISODirectoryRecord* record);
    // The Apple "AA" field behind the XA field (or the name), or null.
    static const UInt8* FindAppleExtensions(ISODirectoryRecord* record, const UInt8* xa);
    virtual void ParsePrivate(CReader& reader, tISOScannerInfo& info);
    virtual void ParseAll(CReader& reader, tISOScannerInfo& info);
    virtual void AppendSelf(CReader& reader, tISOScannerInfo& info, short flags);
    virtual void AppendTo(CReader& reader, tISOScannerInfo& info, short flags);
    virtual void RemoveOldSession();
    // The entry with the node's own name, 0 when none.
    virtual long FindDuplicateNode(tISONode& node, short flags);
    // Merges a node of an earlier session; the node's name is taken over.
    virtual void AddNode(tISONode& node, short flags, unsigned char noAdd);
    static constexpr long kMaxSessionDepth = 128;

    // ---- hard-disk cache: the fork goes into the open cache, and the entry
    // keeps the reference it gives (none without a cache)
    virtual void CacheDataFork(long index);
    virtual void CacheResourceFork(long index);

    // ---- memory
    // The file's data, read into a handle that the entry then owns as a
    // memory file; null for an index outside the table, a folder, an entry
    // without a file, a virtual file, or on any failure (the entry unchanged).
    virtual Handle LoadIntoMemory(long index);

    // ---- catalog IDs of an HFS volume built from the tree. volume 0 means
    // every item; otherwise the items that come from that volume.
    // Index 0 sets the directory's own ID; a directory entry sets its
    // subdirectory's too.
    virtual void SetCatalogID(long index, UInt32 id);
    // Appends a tISOCatalogID for the directory and each file, then for
    // each subdirectory's.
    virtual void GetCatalogIDList(CArray& list, short volume);
    virtual void FindHighestCatalogID(short volume, UInt32& highest);
    // New IDs from next on for everything not from the volume; the root is
    // 2 whatever it had.
    virtual void StreamLineCatalogIDs(short volume, UInt32& next);
    // The directory's thread, the root's own record, and every entry with a
    // thread for each file. Plain HFS catalogs leave the file threads out
    // (fileThreads false); HFS Plus readers find files by ID through them.
    virtual void CreateLeafNodeList(CLeafNodeList* list, CProgressIndicator* progress, bool fileThreads = true);
    virtual void CreateLeafNodeListAll(CLeafNodeList* list, CProgressIndicator* progress, bool fileThreads = true);

    // ---- Finder windows
    // Sets the folder up for the Finder; with force, or when its items are
    // not all from its source folder, also gives it a fresh window.
    virtual void FixFolderViews(unsigned char force);
    virtual void FixFolderViewsAll(unsigned char force);

protected:
    // Checks an index from outside: 1..count.
    bool IsEntry(long index) const { return index >= 1 && index <= fCount; }
    tISONode* Entry(long index) const { return reinterpret_cast<tISONode*>(ItemPtr(index)); }
    // Lets go of what a node owns: its subdirectory (or gives it back), its
    // handle or contents object, its name.
    void ReleaseNode(tISONode& node);
    void DeleteSubdir(tISONode& node);
    void ParsePrivate(unsigned char aliasOption, short macVolume, TFSSpecList* unresolved);
    // The folder this directory is read from.
    FSRef SourceFolderRef() const;
    bool CheckForAlias(FSSpec& spec, FSCatalogInfo& info, HFSUniStr255& name, unsigned char aliasOption,
                       short macVolume, TFSSpecList* unresolved);
    // Another entry than except (0: none) with the same base and extension.
    long FindISOName(const unsigned char* name, const unsigned char* extension, long before);
    long FindCustomISOName(const unsigned char* name, const unsigned char* extension, long before);
    OSErr ReadRTFSubheader(tISONode& node, UInt32& subheader);
    void SizeTable(long countHint);

public:
    // Fields, in the order of the design.
    CISODir* fParent;
    CISODir* fPreviousParent = nullptr;
    short fSourceVolume = 0;
    UInt32 fSourceDirID = 0;
    UInt32 fCatalogID = 0;
    UInt32 fCreationDate = 0;
    UInt32 fModificationDate = 0;
    long fStartBlock = 0;
    long fBlockOffset = 0;
    long fDataLength = 0;
    long fJolietStartBlock = 0;
    long fJolietDataLength = 0;
    short fPathTableNumber = 0;
    unsigned char fInvisible = 0;
    unsigned char fEarlierSession = 0;
    unsigned char fFilterSpecialFiles = 1;
    long fUDFStartBlock = 0;
    long fUDFDataLength = 0;
    // While a saved tree is read: entries still to come from the stream.
    UInt32 fEntriesToRead = 0;

private:
    static bool InStrictOrder(unsigned long count, CompareFunction compare);

    UInt32 fID;
};
