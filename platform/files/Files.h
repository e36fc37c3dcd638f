// The File Manager: files, folders, forks and volumes, addressed by FSRef
// (an existing item), by FSSpec (volume, folder and a short Mac Roman name,
// possibly of an item still to be made), or by parameter blocks.
//
// How it sits on Linux:
// - Volumes are the mounts of /proc/self/mountinfo. Each mount gets a negative
//   16-bit reference number when first met, stable for the life of the process.
// - Items carry 32-bit node ids kept in a per-volume registry for the process:
//   the root folder of a volume is 2 (its parent 1), other ids start at 16.
// - The resource fork and the Finder information of an item live in an
//   AppleDouble file "._name" beside it; folder listings hide such a file when
//   its partner exists.
// - Names are the POSIX names as UTF-16; bytes that are not UTF-8 are carried
//   as the code points U+DC80..U+DCFF so that every name stays reachable.
// - Symbolic links are the alias files: their Finder information says so.
// - FIFOs, sockets and devices are listed, but their forks never open (their
//   FSPermissionInfo mode tells what they are).
// - Names are looked up case-insensitively only on case-insensitive volumes.
//
// All calls may be made from any thread; forks belong to one thread at a time.
#pragma once

#include "base/MacErrors.h"
#include "base/MacTypes.h"

// ---- status codes of the File Manager beyond those of base/MacErrors.h ----

inline constexpr OSErr volOffLinErr = -53;
inline constexpr OSErr rfNumErr = -51;
inline constexpr OSErr nsDrvErr = -56;
inline constexpr OSErr badMovErr = -122;
inline constexpr OSErr fidNotFound = -1300;
inline constexpr OSErr diffVolErr = -1303;
inline constexpr OSErr fileBoundsErr = -1309;
inline constexpr OSErr fsDataTooBigErr = -1310;
inline constexpr OSErr errFSBadForkName = -1402;
inline constexpr OSErr errFSBadBuffer = -1403;
inline constexpr OSErr errFSBadForkRef = -1404;
inline constexpr OSErr errFSBadInfoBitmap = -1405;
inline constexpr OSErr errFSNotAFolder = -1407;
inline constexpr OSErr errFSForkNotFound = -1409;
inline constexpr OSErr errFSNameTooLong = -1410;
inline constexpr OSErr errFSMissingName = -1411;
inline constexpr OSErr errFSBadPosMode = -1412;
inline constexpr OSErr errFSBadAllocFlags = -1413;
inline constexpr OSErr errFSNoMoreItems = -1417;
inline constexpr OSErr errFSBadItemCount = -1418;
inline constexpr OSErr errFSBadIteratorFlags = -1422;
inline constexpr OSErr errFSIteratorNotFound = -1423;
inline constexpr OSErr errFSIteratorNotSupported = -1424;
inline constexpr OSErr errFSRefsDifferent = -1420;
inline constexpr OSErr afpAccessDenied = -5000;

// ---- basic types ----

using FSVolumeRefNum = SInt16;
using FSIORefNum = SInt16;
using FSCatalogInfoBitmap = UInt32;

inline constexpr FSVolumeRefNum kFSInvalidVolumeRefNum = 0;
inline constexpr UInt32 fsRtParID = 1; // the parent of every volume's root folder
inline constexpr UInt32 fsRtDirID = 2; // the root folder

// Opaque: a volume and a node id. Valid only for existing items.
struct FSRef {
    UInt8 hidden[80];
};
using FSRefPtr = FSRef*;

// A classic file specification. name is a Mac Roman length-prefixed string of
// at most 31 bytes; an item whose name does not fit gets a short name ending
// in "#" and its node id in hexadecimal, which the calls below understand.
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};
using FSSpecPtr = FSSpec*;

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
using ConstHFSUniStr255Param = const HFSUniStr255*;

// Seconds since 1904-01-01 UTC (48 bits) and a fraction of 1/65536 s.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// Finder information in host byte order (the AppleDouble file keeps it
// big-endian). Files use FileInfo and ExtendedFileInfo, folders FolderInfo and
// ExtendedFolderInfo.
struct FileInfo {
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
struct FolderInfo {
    Rect windowBounds;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
struct ExtendedFileInfo {
    SInt16 reserved1[4];
    UInt16 extendedFinderFlags;
    SInt16 reserved2;
    SInt32 putAwayFolderID;
};
struct ExtendedFolderInfo {
    Point scrollPosition;
    SInt32 reserved1;
    UInt16 extendedFinderFlags;
    SInt16 reserved2;
    SInt32 putAwayFolderID;
};
// The classic names of the same records.
struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};
struct FXInfo {
    SInt16 fdIconID;
    SInt16 fdReserved[3];
    SInt8 fdScript;
    SInt8 fdXFlags;
    SInt16 fdComment;
    SInt32 fdPutAway;
};

struct DInfo {
    Rect frRect;
    UInt16 frFlags;
    Point frLocation;
    SInt16 frView;
};
struct DXInfo {
    Point frScroll;
    SInt32 frOpenChain;
    SInt8 frScript;
    SInt8 frXFlags;
    SInt16 frComment;
    SInt32 frPutAway;
};

// Finder flags.
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kColor = 0x000E,
    kIsShared = 0x0040,
    kHasNoINITs = 0x0080,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

// The type and creator of a symbolic link.
inline constexpr OSType kSymLinkFileType = 'slnk';
inline constexpr OSType kSymLinkCreator = 'rhap';

// mode holds st_mode: its S_IFMT bits tell files, folders, links and special
// files apart.
struct FSPermissionInfo {
    UInt32 userID;
    UInt32 groupID;
    UInt8 reserved1;
    UInt8 userAccess;
    UInt16 mode;
    UInt32 reserved2;
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt32 permissions[4];   // an FSPermissionInfo
    UInt8 finderInfo[16];    // a FileInfo or FolderInfo
    UInt8 extFinderInfo[16]; // an ExtendedFileInfo or ExtendedFolderInfo
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence;
    TextEncoding textEncodingHint;
};

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3,
};

// Node flags.
enum : UInt16 {
    kFSNodeLockedBit = 0,
    kFSNodeLockedMask = 0x0001,
    kFSNodeResOpenBit = 2,
    kFSNodeResOpenMask = 0x0004,
    kFSNodeDataOpenBit = 3,
    kFSNodeDataOpenMask = 0x0008,
    kFSNodeIsDirectoryBit = 4,
    kFSNodeIsDirectoryMask = 0x0010,
    kFSNodeForkOpenBit = 7,
    kFSNodeForkOpenMask = 0x0080,
};

// Permissions of opening a fork.
enum : SInt8 {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

// Position modes of reads, writes and sizes; noCacheMask asks the system not to
// keep the data in its cache.
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
    pleaseCacheMask = 0x0010,
    noCacheMask = 0x0020,
};

enum : UInt16 {
    kFSAllocDefaultFlags = 0,
    kFSAllocAllOrNothingMask = 0x0001,
    kFSAllocContiguousMask = 0x0002,
    kFSAllocNoRoundUpMask = 0x0004,
};

// ---- items ----

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
// Any out argument may be null. The root folder's name is the volume's name.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Sets the Finder information, the content modification and access dates and
// the permission mode; the other settable fields cannot be kept here and are
// left as they are.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
// fBsyErr for a folder that is not empty or an item with an open fork.
OSErr FSDeleteObject(const FSRef* ref);
// dupFNErr when another item has the name; the node id stays.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef);
// Swaps the contents (both forks and the Finder information) of two files of
// one volume; each keeps its name and its node id.
OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef);

// POSIX paths in UTF-8. FSPathMakeRef follows a symbolic link at the end.
enum : UInt32 {
    kFSPathMakeRefDefaultOptions = 0,
    kFSPathMakeRefDoNotFollowLeafSymlink = 0x01,
};
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSPathMakeRefWithOptions(const UInt8* path, UInt32 options, FSRef* ref, Boolean* isDirectory);
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

// ---- folder listings ----

using FSIterator = struct OpaqueFSIterator*;
enum : UInt32 {
    kFSIterateFlat = 0,
    kFSIterateSubtree = 1,
};
OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Answers errFSNoMoreItems once the folder is exhausted (possibly together
// with the last items). Any of the arrays may be null.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// ---- forks ----

OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
// opWrErr when the fork is already open for writing by someone else (unless
// both ask fsRdWrShPerm); notAFileErr for a folder or a special file.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);
// eofErr when fewer bytes than asked were there (actualCount says how many).
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Reserves room for the fork without changing its length; with the
// all-or-nothing flag nothing is reserved unless everything can be.
OSErr FSAllocateFork(FSIORefNum forkRefNum, UInt16 flags, UInt16 positionMode, SInt64 positionOffset,
                     UInt64 requestCount, UInt64* actualCount);
OSErr FSFlushFork(FSIORefNum forkRefNum);
// The file of an open fork as it is named now; any out argument may be null.
struct FSForkInfo {
    SInt8 flags;
    SInt8 permissions;
    FSVolumeRefNum volume;
    UInt32 reserved2;
    UInt32 nodeID;
    UInt32 forkID;
    UInt64 currentPosition;
    UInt64 logicalEOF;
    UInt64 physicalEOF;
    UInt64 process;
};
OSErr FSGetForkCBInfo(FSIORefNum desiredRefNum, FSVolumeRefNum volume, short* iterator,
                      FSIORefNum* actualRefNum, FSForkInfo* forkInfo, FSRef* ref, HFSUniStr255* outForkName);

// Replaces the whole content of one fork of a file at once: either the new
// content is in place afterwards or the old one is still there. The file keeps
// its node id. fBsyErr when the fork is open.
OSErr FSReplaceForkContents(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                            const void* data, ByteCount size);

// ---- volumes ----

struct FSVolumeInfo {
    UTCDateTime createDate;
    UTCDateTime modifyDate;
    UTCDateTime backupDate;
    UTCDateTime checkedDate;
    UInt32 fileCount;
    UInt32 folderCount;
    UInt64 totalBytes;
    UInt64 freeBytes;
    UInt32 blockSize;
    UInt32 totalBlocks;
    UInt32 freeBlocks;
    UInt32 nextAllocation;
    UInt32 rsrcClumpSize;
    UInt32 dataClumpSize;
    UInt32 nextCatalogID;
    UInt8 finderInfo[32];
    UInt16 flags;
    UInt16 filesystemID;
    UInt16 signature;
    UInt16 driveNumber;
    short driverRefNum;
};
using FSVolumeInfoBitmap = UInt32;
enum : FSVolumeInfoBitmap {
    kFSVolInfoNone = 0,
    kFSVolInfoCreateDate = 0x0001,
    kFSVolInfoModDate = 0x0002,
    kFSVolInfoBackupDate = 0x0004,
    kFSVolInfoCheckedDate = 0x0008,
    kFSVolInfoFileCount = 0x0010,
    kFSVolInfoDirCount = 0x0020,
    kFSVolInfoSizes = 0x0040,
    kFSVolInfoBlocks = 0x0080,
    kFSVolInfoNextAlloc = 0x0100,
    kFSVolInfoRsrcClump = 0x0200,
    kFSVolInfoDataClump = 0x0400,
    kFSVolInfoNextID = 0x0800,
    kFSVolInfoFinderInfo = 0x1000,
    kFSVolInfoFlags = 0x2000,
    kFSVolInfoFSInfo = 0x4000,
    kFSVolInfoDriveInfo = 0x8000,
    kFSVolInfoGettableInfo = 0xFFFF,
};
// Volume flags (also the attributes word of the classic calls).
enum : UInt16 {
    kFSVolFlagDefaultVolumeBit = 5,
    kFSVolFlagDefaultVolumeMask = 0x0020,
    kFSVolFlagFilesOpenBit = 6,
    kFSVolFlagFilesOpenMask = 0x0040,
    kFSVolFlagHardwareLockedBit = 7,
    kFSVolFlagHardwareLockedMask = 0x0080,
    kFSVolFlagSoftwareLockedBit = 15,
    kFSVolFlagSoftwareLockedMask = 0x8000,
};
// Signatures: HFS Plus and HFS volumes, ISO 9660 and audio CD volumes.
enum : UInt16 {
    kHFSPlusSigWord = 0x482B,
    kHFSSigWord = 0x4244,
    kISO9660SigWord = 0x4147,
    kAudioCDSigWord = 0x4A48,
};

// volume 0 with volumeIndex > 0 asks the index-th volume (1 is the system
// volume); nsvErr past the last. The volumes listed by index are the mounts
// that hold files (not proc, sysfs, tmpfs and their kind), each mount point
// once, never a mount hidden under another one.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);
// Writes every file of the volume to its disk.
OSErr FSFlushVolume(FSVolumeRefNum vRefNum);
OSErr FlushVol(ConstStr63Param volName, short vRefNum);

// What a volume offers, as the classic PBHGetVolParms answers it.
struct GetVolParmsInfoBuffer {
    short vMVersion;
    SInt32 vMAttrib;
    Handle vMLocalHand;
    SInt32 vMServerAdr; // non-zero on a volume of another machine
    SInt32 vMVolumeGrade;
    short vMForeignPrivID;
    SInt32 vMExtendedAttributes;
    void* vMDeviceID; // the device's name ("sr0"), or null
    UInt32 vMMaxNameLength;
};
enum : SInt32 {
    bHasPersonalAccessPrivileges = 9,
    bHasExtFSVol = 16,
    bNoSysDir = 18,
};
enum : SInt32 {
    bIsEjectable = 0,
    bSupportsHFSPlusAPIs = 1,
    bSupportsFSCatalogSearch = 2,
    bSupportsFSExchangeObjects = 3,
    bSupports2TBFiles = 4,
    bSupportsLongNames = 5,
    bSupportsMultiScriptNames = 6,
    bSupportsNamedForks = 7,
    bSupportsSymbolicLinks = 13,
    bIsCaseSensitive = 22,
    bIsCasePreserving = 23,
    bIsRemovable = 25,
};

// ---- FSSpec calls ----

// noErr when the item exists, fnfErr when only its folder does (the FSSpec is
// filled either way), dirNFErr without the folder, nsvErr without the volume.
// An empty name names the folder dirID itself.
OSErr FSMakeFSSpec(short vRefNum, long dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
// Makes a file with that creator and type; dupFNErr when the name is taken.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);

// ---- parameter blocks ----

using IOCompletionUPP = void*;

struct IOParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    short ioRefNum;
    SInt8 ioVersNum;
    SInt8 ioPermssn;
    Ptr ioMisc;
    Ptr ioBuffer;
    SInt32 ioReqCount;
    SInt32 ioActCount;
    short ioPosMode;
    SInt32 ioPosOffset;
};
struct VolumeParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    SInt32 filler2;
    short ioVolIndex;
};
union ParamBlockRec {
    IOParam ioParam;
    VolumeParam volumeParam;
};
using ParmBlkPtr = ParamBlockRec*;

struct HIOParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    short ioRefNum;
    SInt8 ioVersNum;
    SInt8 ioPermssn;
    Ptr ioMisc;
    Ptr ioBuffer;
    SInt32 ioReqCount;
    SInt32 ioActCount;
    short ioPosMode;
    SInt32 ioPosOffset;
};
struct HFileParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    short ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    short ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioFlVersNum;
    FInfo ioFlFndrInfo;
    SInt32 ioDirID;
};
struct HVolumeParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    SInt32 filler2;
    short ioVolIndex;
    UInt32 ioVCrDate;
    UInt32 ioVLsMod;
    short ioVAtrb;
    unsigned short ioVNmFls;
    unsigned short ioVBitMap;
    unsigned short ioAllocPtr;
    unsigned short ioVNmAlBlks;
    UInt32 ioVAlBlkSiz;
    UInt32 ioVClpSiz;
    unsigned short ioAlBlSt;
    UInt32 ioVNxtCNID;
    unsigned short ioVFrBlk;
    unsigned short ioVSigWord;
    short ioVDrvInfo;
    short ioVDRefNum;
    short ioVFSID;
    UInt32 ioVBkUp;
    short ioVSeqNum;
    UInt32 ioVWrCnt;
    UInt32 ioVFilCnt;
    UInt32 ioVDirCnt;
    SInt32 ioVFndrInfo[8];
};
// File ID references: a file's node id stands for it on its volume for as
// long as the program has known the file, wherever it is moved or renamed.
struct FIDParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    SInt32 filler14;
    StringPtr ioDestNamePtr;
    SInt32 filler15;
    SInt32 ioDestDirID;
    SInt32 filler16;
    SInt32 filler17;
    SInt32 ioSrcDirID;
    short filler18;
    SInt32 ioFileID;
};
union HParamBlockRec {
    HIOParam ioParam;
    HFileParam fileParam;
    HVolumeParam volumeParam;
    FIDParam fidParam;
};
using HParmBlkPtr = HParamBlockRec*;

struct XVolumeParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    UInt32 ioXVersion;
    short ioVolIndex;
    UInt32 ioVCrDate;
    UInt32 ioVLsMod;
    short ioVAtrb;
    unsigned short ioVNmFls;
    unsigned short ioVBitMap;
    unsigned short ioAllocPtr;
    unsigned short ioVNmAlBlks;
    UInt32 ioVAlBlkSiz;
    UInt32 ioVClpSiz;
    unsigned short ioAlBlSt;
    UInt32 ioVNxtCNID;
    unsigned short ioVFrBlk;
    unsigned short ioVSigWord;
    short ioVDrvInfo;
    short ioVDRefNum;
    short ioVFSID;
    UInt32 ioVBkUp;
    short ioVSeqNum;
    UInt32 ioVWrCnt;
    UInt32 ioVFilCnt;
    UInt32 ioVDirCnt;
    SInt32 ioVFndrInfo[8];
    UInt64 ioVTotalBytes;
    UInt64 ioVFreeBytes;
};
using XVolumeParamPtr = XVolumeParam*;

struct FCBPBRec {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    short ioRefNum;
    short filler;
    short ioFCBIndx;
    short filler1;
    SInt32 ioFCBFlNm;
    short ioFCBFlags;
    unsigned short ioFCBStBlk;
    SInt32 ioFCBEOF;
    SInt32 ioFCBPLen;
    SInt32 ioFCBCrPs;
    short ioFCBVRefNum;
    SInt32 ioFCBClpSiz;
    SInt32 ioFCBParID;
};
using FCBPBPtr = FCBPBRec*;

struct FSRefParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    ConstStringPtr ioNamePtr;
    short ioVRefNum;
    SInt16 reserved1;
    UInt8 reserved2;
    UInt8 reserved3;
    const FSRef* ref;
    FSCatalogInfoBitmap whichInfo;
    FSCatalogInfo* catInfo;
    UniCharCount nameLength;
    const UniChar* name;
    SInt32 ioDirID;
    FSSpec* spec;
    FSRef* parentRef;
    FSRef* newRef;
    TextEncoding textEncodingHint;
    HFSUniStr255* outName;
};
using FSRefParamPtr = FSRefParam*;

struct FSForkIOParam {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    void* reserved1;
    SInt16 reserved2;
    FSIORefNum forkRefNum;
    UInt8 reserved3;
    SInt8 permissions;
    const FSRef* ref;
    Ptr buffer;
    UInt32 requestCount;
    UInt32 actualCount;
    UInt16 positionMode;
    SInt64 positionOffset;
    UInt16 allocationFlags;
    UInt64 allocationAmount;
    UniCharCount forkNameLength;
    const UniChar* forkName;
    FSCatalogInfoBitmap whichInfo;
    FSCatalogInfo* catalogInfo;
    HFSUniStr255* outName;
};
using FSForkIOParamPtr = FSForkIOParam*;

// The catalog information of one item, as the classic calls give it. A
// folder has bit 4 (0x10) of ioFlAttrib set and reads as dirInfo.
struct HFileInfo {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    short ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    short ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    FInfo ioFlFndrInfo;
    SInt32 ioDirID; // in: the folder searched; out: the item's own id
    unsigned short ioFlStBlk;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    unsigned short ioFlRStBlk;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;
    UInt32 ioFlMdDat;
    UInt32 ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    SInt32 ioFlParID;
    SInt32 ioFlClpSiz;
};
struct DirInfo {
    void* qLink;
    short qType;
    short ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    short ioVRefNum;
    short ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    short ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    DInfo ioDrUsrWds;
    SInt32 ioDrDirID;
    unsigned short ioDrNmFls;
    short filler3[9];
    UInt32 ioDrCrDat;
    UInt32 ioDrMdDat;
    UInt32 ioDrBkDat;
    DXInfo ioDrFndrInfo;
    SInt32 ioDrParID;
};
union CInfoPBRec {
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};
using CInfoPBPtr = CInfoPBRec*;
enum : SInt8 { kioFlAttribDirMask = 0x10, kioFlAttribLockedMask = 0x01 };

// ioFDirIndex 0: the item named by ioVRefNum, ioDirID and ioNamePtr (the
// folder itself for an empty name); below 0: the folder ioDirID itself; above
// 0: the ioFDirIndex-th item of the folder ioDirID. The name is written back
// into ioNamePtr (at least 32 bytes) when it is given and ioFDirIndex is not 0.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);

// ioVRefNum, ioDirID and an empty ioNamePtr (or null) give the folder itself.
OSErr PBMakeFSRefSync(FSRefParam* paramBlock);
OSErr PBOpenForkSync(FSForkIOParam* paramBlock);
OSErr PBCloseForkSync(FSForkIOParam* paramBlock);
OSErr PBReadForkSync(FSForkIOParam* paramBlock);
OSErr PBWriteForkSync(FSForkIOParam* paramBlock);
OSErr PBGetForkSizeSync(FSForkIOParam* paramBlock);
OSErr PBSetForkSizeSync(FSForkIOParam* paramBlock);
OSErr PBAllocateForkSync(FSForkIOParam* paramBlock);

// The classic calls on a file named by (ioVRefNum, ioDirID, ioNamePtr).
OSErr PBHOpenDFSync(HParmBlkPtr paramBlock);
OSErr PBHOpenRFSync(HParmBlkPtr paramBlock);
// The classic calls on an open fork (ioRefNum); offsets and lengths are 32-bit.
OSErr PBCloseSync(ParmBlkPtr paramBlock);
OSErr PBReadSync(ParmBlkPtr paramBlock);
OSErr PBWriteSync(ParmBlkPtr paramBlock);
OSErr PBGetEOFSync(ParmBlkPtr paramBlock); // the length in ioMisc
OSErr PBSetEOFSync(ParmBlkPtr paramBlock); // the length from ioMisc
// The file of an open fork (ioRefNum, or the ioFCBIndx-th open fork).
OSErr PBGetFCBInfoSync(FCBPBPtr paramBlock);
// The file a file ID stands for on ioVRefNum: its name in ioNamePtr (when
// given) and its folder in ioSrcDirID. fidNotFound when the volume knows no
// such file, notAFileErr for a folder's id.
OSErr PBResolveFileIDRefSync(HParmBlkPtr paramBlock);

OSErr PBFlushVolSync(ParmBlkPtr paramBlock);
OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock);
OSErr PBXGetVolInfoSync(XVolumeParamPtr paramBlock);
// ioBuffer receives a GetVolParmsInfoBuffer of at most ioReqCount bytes;
// ioActCount says how many were filled.
OSErr PBHGetVolParmsSync(HParmBlkPtr paramBlock);
