/*
 * Answers questions about mounted volumes, mostly by filling a File Manager parameter block and
 * copying out the fields wanted. Size, free space and the tVolume record all come from
 * LocalGetVolumeInfo, and the file-system tests all rest on GetFSID. Some methods return a status
 * and others throw, so a caller has to know which kind it is using.
 */
#include "src/builders/hfs/UHFS.h"

#include "base/Clock.h"
#include "base/Gestalt.h"
#include "diskarbitration/DAAutoPlay.h"
#include "carbon/events/Events.h"
#include "files/folders/Folders.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXFreeLevel.h"
#include "src/foundation/files/UFSSpec.h"

#include <cstring>
#include <memory>

namespace {

constexpr UInt16 kISOSignature = 0x4147;     // 'AG'
constexpr UInt16 kAudioCDSignature = 0x4A48; // 'JH'
constexpr UInt16 kISOFileSystemID = 0x4242;  // 'BB'

OSErr ReadAtMark(short refNum, long count, void* buffer) {
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = refNum;
    pb.ioParam.ioBuffer = static_cast<Ptr>(buffer);
    pb.ioParam.ioReqCount = SInt32(count);
    // Reading at the mark ignores ioPosOffset and moves the mark on, so successive calls read
    // successive bytes.
    pb.ioParam.ioPosMode = fsAtMark | noCacheMask;
    pb.ioParam.ioPosOffset = 0;
    return PBReadSync(&pb);
}

bool RunningBelowMacOS9() {
    SInt32 version = 0;
    // The version is binary-coded decimal: 8.6.1 is 0x0861 and 9.0 is 0x0900. When Gestalt fails
    // the system counts as 9 or later.
    return Gestalt(gestaltSystemVersion, &version) == noErr && version < 0x0900;
}

} // namespace

OSErr UHFS::ReadFromFile(short refNum, long count, void* buffer, bool allowOtherThreads) {
    if (count < 0) return paramErr;
    if (count == 0) return noErr;
    if (!allowOtherThreads || LXThreadInMainThread()) return ReadAtMark(refNum, count, buffer);
    // Lives until the return, so the whole read runs at the free level.
    StXFreeLevel free;
    return ReadAtMark(refNum, count, buffer);
}

UInt32 UHFS::FinderTime() {
    UInt32 start = TickCount();
    EventRecord event;
    // A tick is about a sixtieth of a second. The unsigned difference stays right when the counter
    // wraps: from 0xFFFFFFF0 to 0x10 is 32 ticks.
    while (TickCount() - start < 60) {
        // EventAvail leaves the event in the queue, so nothing is lost to the program's own event
        // handling.
        EventAvail(everyEvent, &event);
        Delay(1, nullptr);
    }
    return TickCount();
}

OSErr UHFS::FlushAllVolumes() {
    return UFSSpec::FlushAllVolumes();
}

TCFString UHFS::GetVolName(short volume) {
    if (volume == 0) return TCFString();
    // A volume's name is the name of its root folder.
    return TFSSpec(volume, fsRtDirID).GetName();
}

void UHFS::GetVolumeInfo(short volume, tVolumeInfo& info) {
    if (volume == 0) LException::Throw(nsvErr);
    HParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = volume;
    FailOSErr(PBHGetVInfoSync(&pb));
    info.writeCount = pb.volumeParam.ioVWrCnt;
    info.fileCount = pb.volumeParam.ioVFilCnt;
    info.modificationDate = pb.volumeParam.ioVLsMod;
    info.creationDate = pb.volumeParam.ioVCrDate;
}

bool UHFS::VolumeWasChanged(short volume, const tVolumeInfo& info) {
    // Throws when the volume cannot be asked, so the caller gets no answer at all in that case.
    // The creation date is read as well but plays no part in the comparison.
    tVolumeInfo now;
    GetVolumeInfo(volume, now);
    return now.writeCount != info.writeCount || now.fileCount != info.fileCount ||
           now.modificationDate != info.modificationDate;
}

bool UHFS::SystemSupportsHFSPlusAPI() {
    return CBigFile::SystemSupportsHFSPlusAPI();
}

bool UHFS::VolumeSupportsLargeFiles(short volume) {
    return CBigFile::VolumeSupportsBigFiles(volume);
}

OSErr UHFS::LocalGetVolumeInfo(short volume, unsigned char* name, short* outVolume, Int64* freeBytes,
                               Int64* totalBytes, UInt16* attributes) {
    if (freeBytes) *freeBytes = 0;
    if (totalBytes) *totalBytes = 0;
    // Without the HFS Plus calls the status is still noErr: the sizes given are 0, and name,
    // outVolume and attributes keep what the caller put there.
    if (!SystemSupportsHFSPlusAPI()) return noErr;
    XVolumeParam pb{};
    pb.ioNamePtr = name;
    // 1002 becomes index 2, the second volume. Volume references are negative, such as -3, and
    // take the other branch.
    if (volume > kVolumeIndexBase)
        pb.ioVolIndex = short(volume - kVolumeIndexBase);
    else
        pb.ioVRefNum = volume;
    OSErr err = PBXGetVolInfoSync(&pb);
    if (err) return err;
    if (outVolume) *outVolume = pb.ioVRefNum;
    if (freeBytes) *freeBytes = Int64(pb.ioVFreeBytes);
    if (totalBytes) *totalBytes = Int64(pb.ioVTotalBytes);
    if (attributes) *attributes = UInt16(pb.ioVAtrb);
    return noErr;
}

Int64 UHFS::GetVolumeSize(short volume) {
    Int64 total = 0;
    FailOSErr(LocalGetVolumeInfo(volume, nullptr, nullptr, nullptr, &total, nullptr));
    return total;
}

Int64 UHFS::GetVolumeFreeBytes(short volume, OSErr* error) {
    Int64 free = 0;
    OSErr err = LocalGetVolumeInfo(volume, nullptr, nullptr, &free, nullptr, nullptr);
    // On failure the result stays 0, the same as for a full volume; only the status tells them
    // apart.
    if (error) *error = err;
    return free;
}

OSErr UHFS::GetVolumeInfo(short volume, tVolume& info) {
    info = tVolume{};
    // Starts empty, so a query that fails or fills in nothing gives an empty name.
    Str255 name = {0};
    OSErr err =
        LocalGetVolumeInfo(volume, name, &info.vRefNum, &info.freeBytes, &info.totalBytes, &info.attributes);
    // The record keeps 31 bytes of the name: one of 40 bytes is cut, and its length byte then says
    // 31.
    size_t length = name[0] > 31 ? 31 : name[0];
    info.name[0] = UInt8(length);
    std::memcpy(info.name + 1, name + 1, length);
    return err;
}

UInt16 UHFS::GetFSID(short volume) {
    HParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = volume;
    // A failed query gives 0, as a native volume does, so such a volume does not count as foreign.
    if (PBHGetVInfoSync(&pb) != noErr) return 0;
    UInt16 signature = pb.volumeParam.ioVSigWord;
    // These signatures take precedence over the file-system id, so an audio CD is known by its
    // signature whatever its id.
    if (signature == kISOSignature || signature == kAudioCDSignature) return signature;
    return UInt16(pb.volumeParam.ioVFSID);
}

bool UHFS::IsForeignFileSystem(short volume) {
    return GetFSID(volume) != 0;
}

bool UHFS::IsISOFileSystem(short volume) {
    // An ISO volume may show itself by id or by signature, and GetFSID returns whichever it found
    // first.
    UInt16 id = GetFSID(volume);
    return id == kISOFileSystemID || id == kISOSignature;
}

bool UHFS::IsAudioCD(short volume) {
    return GetFSID(volume) == kAudioCDSignature;
}

bool UHFS::IsRemote(short volume) {
    return UFSSpec::IsRemote(volume);
}

OSType UHFS::GetFileType(const TFSSpec& spec) {
    unsigned long creator = 0, type = 0;
    UFSSpec::GetCreatorAndType(spec, creator, type);
    return OSType(type);
}

OSErr UHFS::GetTempFileSpec(short volume, FSSpec& spec) {
    // Below system 9 the choice of an appropriate disk is replaced by the system disk.
    if (volume == kOnAppropriateDisk && RunningBelowMacOS9()) volume = kOnSystemDisk;
    short folderVolume = 0;
    long folder = 0;
    FailOSErr(FindFolder(volume, kTemporaryFolderType, kCreateFolder, &folderVolume, &folder));
    FSRef folderRef;
    HFSUniStr255 name;
    FailOSErr(FindFreeTemporaryName(folderVolume, &folderRef, &name));
    // The name is plain ASCII, so it is its own Mac Roman form.
    Str63 pascal = {UInt8(name.length)};
    for (int i = 0; i < name.length && i < 63; ++i)
        pascal[i + 1] = UInt8(name.unicode[i]);
    // Failures before this point are thrown; only the status of this call is returned, and fnfErr
    // is the usual one because the name is still free.
    return FSMakeFSSpec(folderVolume, folder, pascal, &spec);
}

void UHFS::GetAutoStartPrefs(QTAutoStartPrefsRecord& record) {
    // Defaults go in first, so they stand when the desktop has no preference to give.
    record.CDAudioAutoPlay = 1;
    record.CDROMAutoStart = 1;
    DAAutoPlayRecord desktop;
    if (!DAGetAutoPlay(desktop)) return;
    record.CDAudioAutoPlay = desktop.audioCDAutoPlay;
    record.CDROMAutoStart = desktop.cdROMAutoStart;
}

OSErr UHFS::SetAutoStartPrefs(const QTAutoStartPrefsRecord& record) {
    DAAutoPlayRecord desktop;
    desktop.audioCDAutoPlay = record.CDAudioAutoPlay;
    desktop.cdROMAutoStart = record.CDROMAutoStart;
    return OSErr(DASetAutoPlay(desktop));
}
