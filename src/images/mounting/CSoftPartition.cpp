/*
 * Makes, mounts and removes a scratch volume kept in an image file. Create repeats the sheet and
 * CreateImageFile until the image fits, closes the file, checks the mounting tools, then formats
 * and mounts. CreateImageFile and OpenImage set fImage, and IsMounted, GetFilePath and Destroy
 * work on the file it names. The sheet's choices are also copied to the static members, from which
 * the next object starts. A cancelled sheet and a creation error already shown to the user both
 * travel as kSilentErr.
 */
#include "src/images/mounting/CSoftPartition.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/events/Events.h"
#include "carbon/processes/Sound.h"
#include "files/Files.h"
#include "files/folders/Folders.h"
#include "resources/Resources.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/disc/images/UDiscImage.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/StXFreeLevel.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CDesktop.h"
#include "src/images/mounting/CSoftOptionsSheet.h"
#include "src/images/mounting/UImageMounter.h"
#include "src/images/mounting/USoftPartitionFormat.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

TCFString CSoftPartition::cVolName;
short CSoftPartition::cVRefNum = 0;
// In MiB, like fSize.
long CSoftPartition::cSize = 650;
OSType CSoftPartition::cFormat = 'hfs+';

namespace {

constexpr UInt64 kMiB = 1048576;
constexpr long kLargestSmallFileMiB = 2047;
constexpr long kConfigurationBytes = tISOBuilderConfiguration::kBuilderSize;

TCFString VolumeName(short vRefNum) {
    HFSUniStr255 name{};
    FSVolumeInfo info{};
    if (FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoNone, &info, &name, nullptr) != noErr)
        return TCFString();
    return TCFString(name);
}

UInt64 FreeBytes(short vRefNum) {
    FSVolumeInfo info{};
    // A volume that cannot be queried counts as full, so CreateImageFile refuses it.
    if (FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoSizes, &info, nullptr, nullptr) != noErr) return 0;
    return info.freeBytes;
}

short StartupVolume() {
    TFSSpec root("/");
    return root.GetVolume();
}

void MakeOwnerOnly(const TFSSpec& spec) {
    // The image holds the user's files: it stays the user's alone.
    if (chmod(spec.GetPosixPath().c_str(), 0600) != 0) Fail(permErr);
}

} // namespace

// The remembered volume may be gone by now; 0 then stands for the startup volume.
CSoftPartition::CSoftPartition()
    : fVolumeName(cVolName), fVolume(IsValidVRefNum(cVRefNum) ? cVRefNum : 0), fSize(cSize),
      fFormat(cFormat) {}

CSoftPartition::~CSoftPartition() {
    delete fImage;
}

TFSSpec CSoftPartition::ImageFolder(short vRefNum) {
    const short startup = StartupVolume();
    if (vRefNum == 0 || vRefNum == startup) {
        short volume = 0;
        long folder = 0;
        FailOSErr(FindFolder(kUserDomain, kDocumentsFolderType, true, &volume, &folder));
        return TFSSpec(volume, (unsigned long)folder);
    }
    // 2 is the fixed directory ID of a volume's root.
    return TFSSpec(vRefNum, 2);
}

bool CSoftPartition::CreateImageFile() {
    const short volume = fVolume ? fVolume : StartupVolume();
    // A file system of small files only (FAT) cannot hold an image of 2 GB.
    const bool tooLarge = fSize > kLargestSmallFileMiB && !UHFS::VolumeSupportsLargeFiles(volume);
    // Free space is rounded down to whole MiB and must exceed the volume's size by 2, as the
    // partition map area comes on top. For 650 at least 652 are needed, so 651.9 free is refused.
    if (tooLarge || FreeBytes(volume) / kMiB < UInt64(fSize) + 2) {
        SysBeep(7);
        UMessenger::PostMessage(kMessages, kNoRoomItem);
        return false;
    }
    const TCFString name = fVolumeName.IsEmpty() ? TCFString(kMessages, kDefaultNameItem) : fVolumeName;
    TFSSpec spec = ImageFolder(fVolume);
    spec.SetName(name + TCFString(".kavor"));
    spec = UFSSpec::MakeUniqueName(spec);
    // Holding the Option key lets the user choose the place and name. A cancel throws before any
    // file has been made.
    if (GetCurrentKeyModifiers() & optionKey) {
        bool replacing = false;
        if (!UNavigation::AskSaveFile(TCFString(), spec.GetName(), kImageFileType, spec, &replacing,
                                      kSaveDialogKey))
            LException::Throw(kSilentErr);
        if (spec.Exists()) UFSSpec::Delete(spec, false);
    }

    auto file = std::make_unique<CBigFile>(spec, false);
    const UInt64 length = UInt64(fSize) * kMiB + UPartitionMap::kMapAreaSize;
    bool created = false;
    try {
        file->CreateNew(gSignature, kImageFileType);
        // From here on the file is ours, and the handler below may delete it. If CreateNew itself
        // fails, whatever bears that name is left alone.
        created = true;
        // Access is narrowed before this method writes any contents; a failure ends in the
        // handler, which deletes the file.
        MakeOwnerOnly(spec);
        file->Open(fsRdWrPerm);
        auto progress = std::make_unique<CProgressDLOG>();
        progress->IProgressDLOG(kProgressDialogID, true, false);
        // Progress counts units of 2048 bytes, so a full chunk of 131072 bytes advances it by 64.
        progress->SetTotalToDo(long(length / 2048));
        progress->SetIndString(kProgressList, kProgressItem);
        progress->ShowProgressDLOG(false);
        std::vector<char> zeros(kWriteChunk, 0);
        // Writing the whole length makes a full disk fail here, where the file can still be
        // deleted, and not while the user fills the volume. The last piece is cut to what remains.
        for (UInt64 at = 0; at < length; at += kWriteChunk) {
            const long piece = long(std::min<UInt64>(kWriteChunk, length - at));
            file->Write(zeros.data(), piece, Int64(SInt64(at)));
            progress->UpdateProgress(piece / 2048);
        }
        std::vector<char> map(UPartitionMap::kMapAreaSize + 4096, 0);
        // The size is passed in 512-byte sectors, 2048 to the MiB: 650 MiB are 1331200 sectors.
        // The buffer's extra 4096 bytes also put zeros over the start of the volume.
        UPartitionMap::CreatePartitionMap(map.data(), nullptr, 0, 0, fSize * 2048, nullptr);
        file->Write(map.data(), long(map.size()), Int64(0));
        progress->HideProgressDLOG();
    } catch (const LException& e) {
        if (file->IsOpen()) {
            try {
                // An error on closing is swallowed so that the deletion and the alert for the
                // first error still happen.
                file->Close();
            } catch (const LException&) {
            }
        }
        if (created) UFSSpec::Delete(spec, false);
        ErrorAlert(e);
        // The user has seen the alert, so callers get the silent code and do not report the error
        // again. It also ends the loop in Create.
        LException::Throw(kSilentErr);
    }
    // The former image object is replaced only once the new file is complete.
    delete fImage;
    fImage = file.release();
    return true;
}

void CSoftPartition::Create() {
    delete fImage;
    fImage = nullptr;
    do {
        // When the image does not fit, the sheet comes back with the last choices. A cancel leaves
        // the loop as an exception.
        DoDialog();
    } while (!CreateImageFile());
    fImage->Close();
    // Both checks come before formatting, and the second runs only if the first succeeds. A throw
    // here leaves the new file on disk and fImage set, so Destroy can still remove it.
    OSStatus err = UImageMounter::CheckKextLoader(nullptr);
    if (err == noErr) err = UImageMounter::CheckMountTool(nullptr);
    if (err == UImageMounter::kAuthorizationCanceled) LException::Throw(kSilentErr);
    if (err != noErr) LException::Throw(err, UImageMounter::LastCheckText());
    TFSSpec spec = fImage->GetFSSpec();
    {
        // Other threads go on while the volume is made and mounted.
        StXFreeLevel free;
        USoftPartitionFormat::Format(spec, fFormat, fSize, fVolumeName);
    }
    UImageMounter::MountXWithExecutable(spec, 0, 0);
}

void CSoftPartition::DoDialog() {
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    // The sheet writes an unsigned long, which can be wider than the 32-bit OSType; a local takes
    // the value so that nothing beyond fFormat is overwritten.
    unsigned long format = fFormat;
    if (!CSoftOptionsSheet::RunSoftOptionsSheet(fVolumeName, &fVolume, &fSize, &format, front))
        LException::Throw(kSilentErr);
    fFormat = OSType(format);
    // Stored before the image is made, so the choices are offered again even if creating it fails.
    cVolName = fVolumeName;
    cVRefNum = fVolume;
    cSize = fSize;
    cFormat = fFormat;
}

void CSoftPartition::OpenImage(TFSSpec* spec) {
    TFSSpec chosen;
    if (spec) {
        chosen = *spec;
    } else {
        tDiscImageDescription description;
        try {
            std::unique_ptr<CBigFile> file(UDiscImage::SelectDiscImage(description, true));
            chosen = file->GetFSSpec();
            file->Close();
        } catch (const LException& e) {
            // A cancelled choice returns with fImage unchanged; other errors go on to the caller.
            if (e.GetErrorCode() == kSilentErr || e.GetErrorCode() == userCanceledErr) return;
            throw;
        }
    }
    delete fImage;
    fImage = new CBigFile(chosen, true);
    UImageMounter::InspectAndMount(chosen);
}

bool CSoftPartition::IsMounted(short* vRefNum) {
    short volume = 0;
    TFSSpec spec;
    if (vRefNum) *vRefNum = 0;
    if (!GetFSSpec(spec)) return false;
    CFStringRef name = UImageMounter::ImageSpecToBSDName(spec, &volume);
    if (name) CFRelease(name);
    if (vRefNum) *vRefNum = volume;
    // A device name alone means the image is attached; a mounted volume also needs a reference
    // number, and those are negative. The released name is only compared with null here.
    return name && volume < 0;
}

TCFString CSoftPartition::GetFilePath() {
    TFSSpec spec;
    if (!GetFSSpec(spec)) return TCFString();
    // Folders are left out: an image deep inside "Disk" reads "Disk:Scratch.kavor".
    return VolumeName(spec.GetVolume()) + TCFString(":") + spec.GetName();
}

bool CSoftPartition::GetFSSpec(TFSSpec& spec) {
    if (!fImage) return false;
    spec = fImage->GetFSSpec();
    return true;
}

void CSoftPartition::Destroy(unsigned char confirm) {
    // fImage is not cleared at the end of this method, so the file's existence is asked on each
    // call.
    if (!fImage || !fImage->ExistsOnDisk()) return;
    TFSSpec spec = fImage->GetFSSpec();
    try {
        short volume = 0;
        if (IsMounted(&volume)) {
            UMessenger::ParamText(VolumeName(volume), TCFString(), TCFString(), TCFString());
            if (confirm && UMessenger::PresentAlert(kUnmountAlert, 2) != 1) return;
            // Taken before the eject, after which the reference number no longer leads to a name.
            const TCFString name = VolumeName(volume);
            if (UImageMounter::EjectImage(spec) != noErr) {
                UMessenger::ParamText(name, GetFilePath(), TCFString(), TCFString());
                UMessenger::PresentAlert(kEjectFailedAlert, 0);
                return;
            }
        } else {
            UMessenger::ParamText(GetFilePath(), TCFString(), TCFString(), TCFString());
            if (confirm && UMessenger::PresentAlert(kDeleteAlert, 2) != 1) return;
        }
        // Reached from both branches. For an image attached without a mounted volume this is the
        // first eject; an error skips the deletion and goes to the handler.
        FailOSErr(UImageMounter::EjectImage(spec));
        if (fImage->IsOpen()) fImage->Close();
        fImage->ThrowOut();
    } catch (const LException& e) {
        if (e.GetErrorCode() == kSilentErr) return;
        UMessenger::ParamText(GetFilePath(), TCFString::Int(long(e.GetErrorCode())), TCFString(),
                              TCFString());
        UMessenger::PresentAlert(kDestroyFailedAlert, 0);
    }
}

TCFString CSoftPartition::GetSessionName(const TFSSpec& image) {
    CResFile file;
    file.Specify(image);
    StCurrentResFile current;
    try {
        if (!file.HasResFork()) return TCFString();
        file.Open(fsRdPerm);
        file.MakeCurrent();
        tISOBuilderConfiguration config;
        // A resource shorter than the configuration leaves zeros in the rest, and a longer one is
        // cut to fit.
        std::memset(config.bytes, 0, sizeof config.bytes);
        // Get1Resource searches only the current resource file, so MakeCurrent has to come first.
        Handle h = Get1Resource(ResType('ICNF'), 0);
        if (h) {
            std::memcpy(config.bytes, *h, size_t(std::min<long>(GetHandleSize(h), kConfigurationBytes)));
            ReleaseResource(h);
        }
        file.DoClose(false);
        // After the release h serves only as a sign that the resource was found.
        if (!h) return TCFString();
        return CISOBuilder::GetSessionNameFromConfResource(config);
    } catch (const LException&) {
        return TCFString();
    }
}
