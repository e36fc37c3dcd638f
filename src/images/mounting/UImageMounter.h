// Mounting disc image files as if they were discs in a drive, and ejecting
// them. An image is attached as a block device and its volume mounted
// (DAImageAttach), as its mount flags say; an image the kernel cannot read as it is (UDIF,
// encrypted, segmented, sectors other than plain 2048-byte ones) is served
// to it by the program's own readers, as long as it stays attached.
//
// Nothing is installed: the checks of the installed tools become one check,
// whether images can be attached here at all.
#pragma once

#include "base/MacTypes.h"
#include "diskarbitration/DAImageAttach.h"
#include "diskarbitration/DAImageSource.h"
#include "src/foundation/text/TCFString.h"

#include <memory>
#include <string>

#include <vector>

class TFSSpec;

class UImageMounter {
public:
    // Mount flags.
    static constexpr long kReadOnly = 1L << 0;
    static constexpr long kHybrid = 1L << 30;
    static constexpr long kShadow = long(1UL << 31);
    // The user refused the administrator's rights.
    static constexpr OSStatus kAuthorizationCanceled = -60006;
    // The messages of mounting (STR# 751).
    static constexpr short kMessages = 751;
    static constexpr short kScrambledItem = 1, kHeaderItem = 2, kSessionItem = 6;

    // Checks the image (a scrambled one or one with a header is refused with
    // a message), tells the session it continues, and mounts it.
    static void InspectAndMount(TFSSpec& spec);
    // Disc images (ISO 9660, UDF) are mounted read-only; other images, a
    // scratch partition among them, writable.
    static void InstallAndMount(TFSSpec& spec, unsigned char hybrid, unsigned long blockSize,
                                bool readOnly = false);
    // Attaches and mounts the image: read-write unless kReadOnly; with
    // kShadow, writable with its writes in "IMAGE.shadow" beside it; with
    // kHybrid, a hybrid's Mac volume beside its ISO 9660 one; on devices of
    // blockSize bytes (raw CD sectors give their 2048 bytes of user data).
    // Throws with a message that says why when it cannot.
    static OSErr MountXWithExecutable(TFSSpec& spec, long flags, long blockSize);
    static DAAttachOptions AttachOptions(const std::string& path, long flags, long blockSize, UInt64 offset);

    // What the kernel reads in place of the image, when it cannot read the
    // file itself (null when it can); offset gets where the volume begins,
    // macVolume (when given) where a Mac volume begins (0: none).
    static std::unique_ptr<DAImageSource> ServedSource(const TFSSpec& spec, UInt64* offset,
                                                       UInt64* macVolume = nullptr);

    // Whether images can be attached here (udisks2 answers, or the program
    // runs as root): 0, or an error whose text LastCheckText() holds. A path
    // buffer is left alone: there is no tool to name.
    static OSStatus CheckKextLoader(char* supportToolPath);
    static OSStatus CheckMountTool(char* mountToolPath);
    static const TCFString& LastCheckText();
    // Nothing is installed, so nothing needs removing or has a version.
    static OSErr GetDriverVersion(unsigned long* version);
    static void RemoveDriver() {}

    // The device name ("loop3") of an attached image, or none; vRefNum gets
    // the reference number of its mounted volume (0 when none).
    static CFStringRef ImageSpecToBSDName(TFSSpec& spec, short* vRefNum);
    static OSErr GetAttachedImages(std::vector<TFSSpec>& images);
    // Unmounts every volume of the image and detaches it.
    static OSErr EjectImage(TFSSpec& spec);
    // Ejects the images that the program itself serves (when it quits).
    static void EjectServedImages();
};

// A negative volume reference number whose volume can be looked up.
bool IsValidVRefNum(short vRefNum);
// The POSIX path (UTF-8, at most 1024 bytes with its terminator) of an item
// given by volume, folder and a Pascal name; an empty name gives the folder.
OSErr FullSpecToPath(short vRefNum, long dirID, const unsigned char* name, char* path);
