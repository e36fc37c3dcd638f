// The file tree of a data track and how it is written: adding items from
// mounted volumes, folders made by program, files held in memory or made at
// build time and references to other tracks' sectors; renaming, moving,
// removing and flagging entries; looking them up by index, name or path; and
// the options that decide names, disc format and sector size.
//
// Directories are named by their 32-bit directory ids (CISODir::GetID); the
// operations marked (root) take 0 as the root. An id that names no directory
// of this builder's tree gives -50, as does an index outside the directory's
// table. The forms that take an entry's name find it ignoring case and give
// -43 when it is missing; an empty name means index 0.
//
// Every operation that changes the tree's structure or names bumps the write
// count first, so that observers can tell that the tree changed.
#pragma once

#include "src/builders/CBuilder.h"
#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/tISO9660Node.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/builders/iso/tPathTableInfo.h"
#include "src/foundation/text/TCFString.h"

class CHFSResolver;
class CArray;
class CISODirVisitor;
class CISOLayout;
class CISOBuilderPrivate;
class CISORootDir;
class CISOSaver;
class CReader;
struct tISOScannerInfo;
struct tSessionDescription;
struct tISOBuilderConfiguration;
class VirtualFileContents;
struct DInfo;

class CISOBuilder : public CBuilder {
public:
    // Naming values.
    enum : unsigned char { kNamingISO = 0, kNamingRelaxed = 1, kNamingMac = 2, kNamingJoliet = 3 };
    static constexpr long kMaxSystemSectorBytes = 16 * 2048;
    static constexpr long kRawSystemSectorBytes = 16 * 2352;

    CISOBuilder();
    ~CISOBuilder() override;

    // ---- sizes and production (defined with the volume production)
    short GetSectorSize() override;
    OSErr SetSectorSize(short size) override;
    long GetNumSectors() override;
    void PrepareToBuild() override;
    OSErr Build(CSectorizer* sectorizer) override;
    OSType GetImageFileType() override;
    Int64 GetImageFileSize() override;

    // ---- options
    virtual void SetNaming(unsigned char naming);
    virtual unsigned char GetNaming();
    virtual void SetDiscType(unsigned char type);
    virtual unsigned char GetDiscType();
    virtual void SetLanguage(unsigned char language);
    virtual unsigned char GetLanguage();
    virtual void SetUseAppleExtensions(unsigned char use);
    virtual unsigned char GetUseAppleExtensions();
    virtual void SetAppendVersionNumbers(unsigned char append);
    virtual unsigned char GetAppendVersionNumbers();
    virtual void SetMacRefNum(short volume);
    virtual short GetMacRefNum();
    virtual void SetScrambling(unsigned char scrambling);
    virtual unsigned char GetScrambling();
    virtual void SetWritePregap(unsigned char pregap);
    virtual unsigned char GetWritePregap();
    virtual void SetResolveAliasOption(unsigned char option);
    virtual unsigned char GetResolveAliasOption();
    virtual void SetIgnoreExistingSessions(unsigned char ignore);
    virtual unsigned char GetIgnoreExistingSessions();
    virtual short GetTargetFileSystem();
    virtual void SetFileSystemType(short type);
    virtual short GetFileSystemType();
    virtual UInt32 GetWriteCount();
    virtual void BumpWriteCount();
    virtual long GetApproximateNumSectors(tISOTreeInfo* info);
    virtual long GetNumDirectorySectors();
    // -50 unless a plain handle is a multiple of 2048 bytes up to 32,768, or
    // a raw one exactly 16 × 2352 bytes. The handle becomes the builder's.
    virtual OSErr SetSystemSectors(Handle sectors, unsigned char raw);
    virtual void GetSystemSectors(Handle* sectors, unsigned char* raw);

    // ---- lookup
    virtual CISORootDir* GetRoot();
    // Moves out what the reading of folders left out or kept as empty link
    // files since the last call (see CISORootDir).
    void TakeReadNotes(TFSSpecList& leftOut, TFSSpecList& unfollowedLinks);
    virtual OSErr GetNodeInfo(UInt32 dir, long index, tISO9660Node& info);
    virtual OSErr GetNodeInfo(UInt32 dir, const TCFString& name, tISO9660Node& info);
    virtual OSErr GetNodePosition(UInt32 dir, long index, long& start, Int64& length);
    virtual OSErr GetNodePosition(UInt32 dir, const TCFString& name, long& start, Int64& length);

    // ---- editing
    // Adds an item of a mounted volume; without a tree, a folder becomes the
    // root.
    virtual OSErr AddHFSNode(UInt32 dir, const TFSSpec& item, const TCFString* name, unsigned char recursive,
                             TFSSpecList* unresolved, TCFString* usedName);
    virtual OSErr AddDirectory(UInt32 dir, const TCFString& name, const DInfo* info, UInt32* outDir);
    // Without ownHandle the handle stays the caller's, to be disposed of only
    // after the entry is gone.
    virtual OSErr AddMemoryFile(UInt32 dir, const TCFString& name, Handle data, unsigned char ownHandle,
                                const FInfo* info);
    virtual bool FindFSSpec(const FSSpec& spec, tISO9660Node* info);
    // The entry owns the contents once added; on failure they stay the
    // caller's.
    virtual OSErr AddVirtualFile(UInt32 dir, const TCFString& name, Int64 length, VirtualFileContents* contents,
                                 const FInfo* info);
    virtual OSErr AddTrackReference(UInt32 dir, const TCFString& name, long startBlock, long sectorCount,
                                    long subheader);
    virtual OSErr SetIsRTF(UInt32 dir, long index, unsigned char isRTF, unsigned char mixedForm);
    virtual OSErr SetIsRTF(UInt32 dir, const TCFString& name, unsigned char isRTF, unsigned char mixedForm);
    virtual bool IsRTF(UInt32 dir, long index, unsigned char* mixedForm);
    virtual OSErr SetIsExecutable(UInt32 dir, long index, unsigned char executable);
    virtual OSErr SetIsExecutable(UInt32 dir, const TCFString& name, unsigned char executable);
    virtual OSErr Rename(UInt32 dir, long index, const TCFString& newName);
    virtual OSErr Rename(UInt32 dir, const TCFString& name, const TCFString& newName);
    virtual OSErr SetISOName(UInt32 dir, long index, const unsigned char* name, const unsigned char* extension);
    virtual OSErr SetISOName(UInt32 dir, const TCFString& entry, const unsigned char* name,
                             const unsigned char* extension);
    virtual OSErr GetISOName(UInt32 dir, long index, unsigned char* out);
    virtual OSErr GetISOName(UInt32 dir, const TCFString& name, unsigned char* out);
    virtual OSErr Remove(UInt32 dir, long index);
    virtual OSErr Remove(UInt32 dir, const TCFString& name);
    virtual bool IsInvisible(UInt32 dir, long index);
    virtual OSErr SetIsInvisible(UInt32 dir, long index, unsigned char invisible);
    virtual OSErr SetIsInvisible(UInt32 dir, const TCFString& name, unsigned char invisible);
    virtual bool IsLocked(UInt32 dir, long index);
    virtual OSErr SetIsLocked(UInt32 dir, long index, unsigned char locked);
    virtual OSErr SetUserFlags(UInt32 dir, long index, long value);
    virtual OSErr GetUserFlags(UInt32 dir, long index, long& value);
    // 0 for an unknown directory.
    virtual long GetLevel(UInt32 dir, long index);
    virtual OSErr MoveNode(UInt32 dir, long index, UInt32 newDir, const TCFString& newName);
    virtual OSErr MoveNode(UInt32 dir, const TCFString& name, UInt32 newDir, const TCFString& newName);
    virtual OSErr SetSubheader(UInt32 dir, long index, long subheader);
    virtual OSErr SetSubheader(UInt32 dir, const TCFString& name, long subheader);
    // -1 for an unknown directory.
    virtual long GetNumSubnodes(UInt32 dir);
    // Null for the root or an unknown directory.
    virtual CISODir* GetParent(UInt32 dir);
    virtual OSErr GetName(UInt32 dir, long index, TCFString& name);
    virtual TCFString GetVolumeName();
    virtual OSErr GetFullPath(UInt32 dir, long index, TCFString& path);
    virtual OSErr ResolvePath(UInt32 dir, const TCFString& path, UInt32* outDir, long* outIndex);
    virtual OSErr ResolvePathWithCreate(UInt32 dir, const TCFString& path, UInt32* outDir, long* outIndex);
    virtual OSErr SortByMacNames(UInt32 dir, unsigned char recursive);
    virtual OSErr SortByISONames(UInt32 dir, unsigned char recursive);
    virtual OSErr CreateISONames(UInt32 dir, unsigned char recursive);
    virtual OSErr SortByJolietNames(UInt32 dir, unsigned char recursive);
    virtual OSErr UpdateNames(UInt32 dir, unsigned char recursive);
    // Clears the summary, fills it from the directory's subtree and keeps its
    // fixed data end as the minimum volume size (defined with the volume
    // production).
    virtual OSErr GetInfo(tISOTreeInfo& info, UInt32 dir);
    virtual bool IsCommonData(UInt32 dir, long index);
    virtual short GetSessionState(UInt32 dir, long index);
    virtual OSErr Accept(CISODirVisitor& visitor, UInt32 dir, unsigned char recursive);
    virtual long GetBadNames(CArray* list, unsigned char withVolume);
    virtual void CreateISO9660Name(const TCFString& name, unsigned char* base, unsigned char* extension);
    // Gives the entry the name the user typed when the naming accepts it
    // (asking about a name Joliet cannot hold, telling why a name was
    // refused) and answers whether the entry now has it. A failed look-up
    // of the entry is raised.
    virtual bool CheckName(UInt32 dir, long index, TCFString& name);
    virtual void SetSessionStart(long start);
    virtual long GetSessionStart();
    // Null without a tree.
    virtual CISOLayout* CreateLayout();
    virtual void DoneBuilding();
    virtual bool HasMacReferences();
    // Points the files that lie on the Mac volume of a hybrid at that
    // volume's copy of their data, and counts the Mac volume's sectors into
    // this volume's space. Whether there were such files.
    virtual bool ResolveSharedData(CHFSResolver& resolver);
    virtual unsigned char GetRegionCode();
    virtual void SetRegionCode(unsigned char code);
    virtual void Dump(short fileRef);
    virtual void BuildSystemSectors(CSectorizer* sectorizer);
    virtual void BuildDirectory(CSectorizer* sectorizer);
    virtual void BuildFileData(CSectorizer* sectorizer);
    virtual void BuildPrimaryVolumeDescriptor(CSectorizer* sectorizer);
    // The 2048 bytes of the primary volume descriptor that the next build
    // writes; its text identifiers may be edited in place.
    UInt8* GetPVD();
    virtual void BuildJolietVolumeDescriptor(CSectorizer* sectorizer);
    virtual void BuildVolumeDescriptorSetTerminator(CSectorizer* sectorizer);
    virtual void BuildPathTables(CSectorizer* sectorizer, short flags, tPathTableInfo& info);

    // ---- saved trees and configuration
    // Clears the builder's 512 bytes and fills them from the options; the
    // session description only withSession.
    virtual void GetConfiguration(tISOBuilderConfiguration& config, unsigned char withSession);
    // Without the 'ISOC' magic: -50 raised when raise, else nothing.
    virtual void SetConfiguration(tISOBuilderConfiguration& config, unsigned char raise);
    // Writes the tree as a stream (nothing without a tree).
    virtual void Save(CISOSaver& saver);
    // Replaces the tree by the one of the stream; -50 raised for a stream
    // that is not a saved tree.
    virtual void Open(CISOSaver& saver);
    // Drops every item that lay on a volume that is offline.
    virtual void RemoveOfflineItems();
    // The mounted volumes the tree has items on (tISOVolumeRef), most files
    // first.
    virtual void GetVolumeRefs(CArray& volumes);
    static int CompareVolumeRefs(void* a, void* b);

    // ---- sessions of existing discs
    // Replaces the tree with the session's (-50 for a session that is not
    // an ISO 9660 volume or whose records are damaged).
    virtual void Import(CReader& reader, tISOScannerInfo& info);
    virtual bool ReferencesExistingSession();
    virtual void GetSessionDescription(tSessionDescription& description);
    virtual bool IsCorrectDisc(CReader& reader);
    // Merges the session's directories into dirID's directory (root for 0).
    virtual void AppendTo(CReader& reader, tISOScannerInfo& info, unsigned long dirID, unsigned char markDirectory);
    virtual void RemoveOldSession();
    virtual TCFString GetReferencedSessionName();
    static TCFString GetSessionNameFromConfResource(tISOBuilderConfiguration& config);
    // The position 1..9 after sector 16 of the session's Joliet descriptor,
    // 0 when none; buffer (2048 bytes) then holds the descriptor.
    static long FindJolietSVD(CReader& reader, long start, char* buffer);

    // ---- checks against the disk (root for 0)
    // -50 without a tree.
    virtual OSErr Verify(UInt32 dir, long index);
    // Empties the list, then checks the directory, with its subtree when
    // recursive.
    virtual OSErr Verify(CArray& missing, CProgressIndicator* progress, UInt32 dir, unsigned char recursive);
    // Whether the last check of the tree ended by a stop on its progress (the
    // user's, or the program's end) rather than at its last file: what was
    // not checked may be gone, so no write may follow.
    bool CheckWasStopped() const;
    // Finder windows for every folder; fresh ones for all while Option and
    // the key of code 9 are held.
    virtual void FixupFolderViews();

    // ---- hard-disk cache and memory
    // Chooses the forks to copy into the hard-disk cache, in layout order,
    // and copies them unless calculateOnly.
    void DoDiskCache(long itemLimit, unsigned char calculateOnly, long* bytes, long* items) override;
    // Null for index 0 or a file that cannot be read.
    virtual Handle LoadFileIntoMemory(UInt32 dir, long index);
    virtual Handle LoadFileIntoMemory(UInt32 dir, const TCFString& name);
    virtual OSErr ForgetResourceFork(UInt32 dir, long index);
    // Takes the top level of the other tree into this root (-50 raised
    // without a tree here); its folders stay the other tree's.
    virtual void AdoptContents(CISOBuilder* other, bool numberDuplicates);

    // ---- desktop files of the source volume at the root, for a build
    virtual void FixupDesktopFiles(CArray& volumeRefs);
    virtual void RemoveDesktopFiles();
    virtual OSErr AddEmptyDesktopFiles();
    virtual OSErr AddDesktopFiles(FSSpec& desktopDB, FSSpec& desktopDF);
    // 1 when there is no tree.
    virtual bool GetUseEmptyDesktopFiles();
    virtual void SetUseEmptyDesktopFiles(bool useEmpty);

    CISOBuilderPrivate* GetPrivate() const { return fPrivate; }
    // The directory an id names in this tree: 0 is the root when rootForZero;
    // null for an id of no directory of this tree.
    CISODir* FindDir(UInt32 dir, bool rootForZero);

protected:
    // Runs the directory area once into a small scratch block: it fixes every
    // directory's place and size and the length of the directory area.
    void RunDirectoryTrial();
    // Where the sectors Build announces begin: a pregap is not one of them.
    long FirstSectorOfVolume(CSectorizer* sectorizer);
    // The entry index of a name in the directory: 0 for an empty name, -1
    // when missing.
    static long IndexOfName(CISODir* dir, const TCFString& name);
    // Fills the public description of a node at (dir, index).
    static void FillNodeInfo(const tISONode& node, UInt32 dirID, long index, tISO9660Node& info);
    OSErr WalkPath(UInt32 dir, const TCFString& path, bool create, UInt32* outDir, long* outIndex);
    OSErr SortTree(UInt32 dir, unsigned char recursive, CISODir::CompareFunction compare);

    CISOBuilderPrivate* fPrivate;
};
