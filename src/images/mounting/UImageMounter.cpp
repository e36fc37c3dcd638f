/*
 * Takes an image file from its path to a mounted volume, and answers questions about attached
 * images from the list DAImageAttach gives. InspectAndMount reads the image to refuse it or tell
 * the user something, closes it, and goes through InstallAndMount to MountXWithExecutable. That
 * checks whether attaching is possible, has ServedSource open the image again, and hands path,
 * source, offset and options to DAImageAttach. Failures on this path are thrown, as kSilentErr
 * once the user has seen a message or canceled. The text of the last check is kept between calls.
 */
#include "src/images/mounting/UImageMounter.h"

#include "base/MacErrors.h"
#include "diskarbitration/DAImageAttach.h"
#include "src/disc/images/UDiscImage.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CSegmentedFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/formats/CEncryptedFile.h"
#include "src/images/mounting/CServedImageSource.h"
#include "src/images/mounting/CSoftPartition.h"
#include "src/images/readers/CCompressedImageReader.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kMaxPath = 1023;

// Built at first use and shared by the checks, which overwrite it, and LastCheckText, which hands
// out a reference to it. The text therefore belongs to the latest check alone.
TCFString& CheckText() {
    static TCFString text;
    return text;
}

[[noreturn]] void ThrowWithText(OSStatus status, const std::string& text) {
    LException::Throw(status, TCFString(text.c_str(), kCFStringEncodingUTF8));
}

// The image opened for reading as the program reads it: in pieces, or
// decoded when it is compressed or encrypted (its pass phrase then known),
// or plain.
std::unique_ptr<CBigFile> OpenImage(const TFSSpec& spec) {
    std::unique_ptr<CBigFile> file;
    // Pieces are recognized by name alone, and before anything else: such an image is not tested
    // for encryption or compression here.
    if (CSegmentedFile::IsSegmentedFileName(spec.GetName())) {
        file = std::make_unique<CSegmentedFile>(spec);
        file->Open(fsRdPerm);
        return file;
    }
    char phrase[1024] = {};
    const bool encrypted = CCompressedImageReader::IsEncryptedImage(spec);
    if (encrypted) {
        OSErr err = CCompressedImageReader::GetImagePass(spec, phrase);
        // FailOSErr throws on an error, so the buffer has to be cleared before it.
        if (err != noErr) std::memset(phrase, 0, sizeof phrase);
        FailOSErr(err);
    }
    const char* secret = encrypted ? phrase : nullptr;
    try {
        // Compression is tested first because an encrypted image can be compressed as well;
        // CCompressedFile then gets the phrase too. CEncryptedFile is left for those that are
        // encrypted only.
        if (CCompressedFile::IsValidCompressedFile(spec, nullptr, secret))
            file = std::make_unique<CCompressedFile>(spec, 1, secret);
        else if (encrypted)
            file = std::make_unique<CEncryptedFile>(spec, secret);
        else
            file = std::make_unique<CBigFile>(spec, true);
    } catch (...) {
        std::memset(phrase, 0, sizeof phrase);
        throw;
    }
    // A reader must take what it needs of the phrase in its constructor: the buffer is cleared
    // before OpenFork and is gone when this function returns.
    std::memset(phrase, 0, sizeof phrase);
    file->OpenFork(fsRdPerm, false);
    return file;
}

void CheckAttachable() {
    OSStatus err = UImageMounter::CheckKextLoader(nullptr);
    if (err == noErr) err = UImageMounter::CheckMountTool(nullptr);
    // A refusal by the user ends quietly; other errors carry the text that the failing check has
    // just stored.
    if (err == UImageMounter::kAuthorizationCanceled) LException::Throw(kSilentErr);
    if (err != noErr) LException::Throw(err, UImageMounter::LastCheckText());
}

short VolumeOfMountPoint(const std::string& mountPoint) {
    if (mountPoint.empty()) return 0;
    TFSSpec root(mountPoint.c_str());
    return root.IsValid() ? root.GetVolume() : 0;
}

} // namespace

void UImageMounter::InspectAndMount(TFSSpec& spec) {
    tDiscImageDescription description;
    bool found = false;
    {
        // The block ends the first reading before the mount begins, since ServedSource opens the
        // same image again.
        std::unique_ptr<CBigFile> file = OpenImage(spec);
        found = UDiscImage::DetectDiscImageType(file.get(), description);
        file->Close();
    }
    UMessenger::ParamText(TCFString(), spec.GetName(), TCFString(), TCFString());
    // An image of no known type is still mounted, and writable, as readOnly keeps its default.
    if (!found) return InstallAndMount(spec, false, (unsigned long)description.sectorSize);
    if (description.scrambled) {
        UMessenger::PostMessage(kMessages, kScrambledItem);
        LException::Throw(kSilentErr);
    }
    if (description.pregap != 0) {
        UMessenger::PostMessage(kMessages, kHeaderItem);
        LException::Throw(kSilentErr);
    }
    // Unlike the two cases above, a session is only announced; mounting goes on.
    TCFString session = CSoftPartition::GetSessionName(spec);
    if (!session.IsEmpty()) {
        UMessenger::ParamText(TCFString(), TCFString(), session, TCFString());
        UMessenger::PostMessage(kMessages, kSessionItem);
    }
    // A disc's file systems only need reading: mounting such an image
    // writable could change the user's file by the mount alone.
    const bool discVolume = description.isoFound || description.udfFound;
    InstallAndMount(spec, UDiscImage::IsHybridDescription(description), (unsigned long)description.sectorSize,
                    discVolume);
}

void UImageMounter::InstallAndMount(TFSSpec& spec, unsigned char hybrid, unsigned long blockSize,
                                    bool readOnly) {
    MountXWithExecutable(spec, (hybrid ? kHybrid : 0) | (readOnly ? kReadOnly : 0), long(blockSize));
}

OSErr UImageMounter::MountXWithExecutable(TFSSpec& spec, long flags, long blockSize) {
    const std::string path = spec.GetPosixPath();
    if (path.empty() || path.size() > kMaxPath || path[0] != '/') Fail(paramErr);
    // This comes before the image is opened, so where nothing can be attached the user is not
    // asked for a pass phrase first.
    CheckAttachable();

    UInt64 offset = 0, macVolume = 0;
    std::unique_ptr<DAImageSource> source = ServedSource(spec, &offset, &macVolume);
    DAAttachOptions options = AttachOptions(path, flags, blockSize, offset);
    // A hybrid is attached at 0 for its ISO 9660 volume and also where its Mac partition begins,
    // for instance at 32768 for partitionStart 64. When both positions are equal, a second entry
    // would only repeat the first.
    if ((flags & kHybrid) && macVolume > 0 && macVolume != offset) options.alsoAt.push_back(macVolume);
    DAAttachedImage attached;
    std::string error;
    OSStatus status =
        DAImageAttach::AttachAndMount(path, std::move(source), offset, 0, options, attached, error);
    // The user refused the system's request for rights: nothing more to say.
    if (status == kAuthorizationCanceled) LException::Throw(kSilentErr);
    if (status != noErr) ThrowWithText(status, error);
    return noErr;
}

DAAttachOptions UImageMounter::AttachOptions(const std::string& path, long flags, long blockSize,
                                             UInt64 offset) {
    DAAttachOptions options;
    options.readOnly = (flags & kReadOnly) != 0;
    // The shadow lies beside the image, under the image's name.
    if (flags & kShadow) options.shadowPath = path + ".shadow";
    // Raw CD sectors reach the kernel as their 2048 bytes of user data; a
    // device block must divide where the volume begins.
    UInt32 size = UInt32(blockSize);
    if (size == 2352 || size == 2336 || size == 2332 || size == 2324) size = 2048;
    // The size must be a power of two from 512 to 4096, which the bit test checks: 2048 & 2047 is
    // 0. A volume at 512 cannot start on a 2048-byte block, so that pair gives 0. Testing valid
    // first also keeps a size of 0 out of the division.
    const bool valid = size >= 512 && size <= 4096 && (size & (size - 1)) == 0;
    options.blockSize = (valid && offset % size == 0) ? size : 0;
    return options;
}

std::unique_ptr<DAImageSource> UImageMounter::ServedSource(const TFSSpec& spec, UInt64* offset,
                                                           UInt64* macVolume) {
    std::unique_ptr<CBigFile> file = OpenImage(spec);
    tDiscImageDescription description;
    const bool found = UDiscImage::DetectDiscImageType(file.get(), description);
    // A Mac volume inside a partition map is mounted where it begins; a
    // hybrid's ISO 9660 volume begins at the start, its Mac volume where
    // its partition does.
    *offset = 0;
    // partitionStart counts 512-byte blocks whatever the sector size: 64 gives 32768. The 64-bit
    // cast comes first so that large starts do not overflow.
    if (found && !description.isoFound && !description.udfFound && description.partitionStart > 0)
        *offset = UInt64(description.partitionStart) * 512;
    if (macVolume)
        *macVolume = (found && description.hfsFound) ? UInt64(description.partitionStart) * 512 : 0;
    const bool readable =
        dynamic_cast<CEncryptedFile*>(file.get()) || dynamic_cast<CSegmentedFile*>(file.get());
    // A recognized image is served when CServedImageSource says it must be. An unrecognized one is
    // served only if it is encrypted or in pieces, as its file does not hold the plain bytes in
    // one run. A null result leaves the kernel to read the file by its path.
    if (found ? !CServedImageSource::IsNeededFor(file.get(), description) : !readable) {
        file->Close();
        return nullptr;
    }
    // Whatever a failed detection left in the description is replaced by defaults. The source then
    // takes over the open file, so it is not closed here.
    if (!found) description = tDiscImageDescription();
    return std::make_unique<CServedImageSource>(std::move(file), description);
}

// The text is replaced on success too, so an old failure does not linger. The argument is ignored.
OSStatus UImageMounter::CheckKextLoader(char*) {
    std::string why;
    OSStatus status = DAImageAttach::CheckAvailable(why);
    CheckText() = TCFString(why.c_str(), kCFStringEncodingUTF8);
    return status;
}

OSStatus UImageMounter::CheckMountTool(char* path) {
    return CheckKextLoader(path);
}

const TCFString& UImageMounter::LastCheckText() {
    return CheckText();
}

OSErr UImageMounter::GetDriverVersion(unsigned long* version) {
    if (version) *version = 0;
    return paramErr;
}

// One image can have several entries, as a hybrid's two volumes may. The first match is kept until
// one with a mounted volume turns up: with loop3 unmounted and loop4 mounted, the result is loop4.
// The caller owns the returned string and must release it; null means that no entry has this path.
CFStringRef UImageMounter::ImageSpecToBSDName(TFSSpec& spec, short* vRefNum) {
    if (vRefNum) *vRefNum = 0;
    const std::string path = spec.GetPosixPath();
    CFStringRef name = nullptr;
    for (const DAAttachedImage& image : DAImageAttach::Attached()) {
        if (image.imagePath != path) continue;
        const short volume = VolumeOfMountPoint(image.mountPoint);
        if (!name || volume < 0) {
            if (name) CFRelease(name);
            // "/dev/loop3" becomes "loop3". Without a slash rfind gives npos, and npos + 1 wraps
            // to 0, which keeps the whole name.
            const std::string device = image.device.substr(image.device.rfind('/') + 1);
            name = CFStringCreateWithCString(nullptr, device.c_str(), kCFStringEncodingUTF8);
            if (vRefNum) *vRefNum = volume;
        }
        if (volume < 0) break;
    }
    return name;
}

OSErr UImageMounter::GetAttachedImages(std::vector<TFSSpec>& images) {
    images.clear();
    for (const DAAttachedImage& image : DAImageAttach::Attached())
        images.emplace_back(image.imagePath.c_str());
    return noErr;
}

// A failing status is returned, not thrown as in mounting, and the error text is dropped, so the
// caller has to look at the result.
OSErr UImageMounter::EjectImage(TFSSpec& spec) {
    std::string error;
    OSStatus status = DAImageAttach::Eject(spec.GetPosixPath(), error);
    return OSErr(status);
}

void UImageMounter::EjectServedImages() {
    DAImageAttach::EjectServed();
}

bool IsValidVRefNum(short vRefNum) {
    // Mounted volumes have negative numbers; 0 means the default volume and is turned away before
    // the lookup.
    if (vRefNum >= 0) return false;
    FSVolumeInfo info{};
    return FSGetVolumeInfo(vRefNum, 0, nullptr, kFSVolInfoNone, &info, nullptr, nullptr) == noErr;
}

OSErr FullSpecToPath(short vRefNum, long dirID, const unsigned char* name, char* path) {
    if (!path) return paramErr;
    // From here on, each failure leaves the caller an empty string.
    path[0] = 0;
    TCFString leaf = name && name[0] ? TCFString(name) : TCFString();
    TFSSpec spec(vRefNum, (unsigned long)dirID, leaf);
    if (!spec.IsValid()) return fnfErr;
    const std::string text = spec.GetPosixPath();
    if (text.empty()) return fnfErr;
    // The caller's buffer must hold 1024 bytes: a path of 1023 still fits with its terminator, one
    // of 1024 does not.
    if (text.size() >= 1024) return paramErr;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}
