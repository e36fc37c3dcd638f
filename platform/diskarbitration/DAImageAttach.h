// Disc images attached as block devices (read-only unless asked, or through
// a shadow file that takes the writes) and their volumes mounted: through
// the udisks2 daemon where it answers (its own policy decides), else, for a
// program running as root, by binding a loop device and mounting with
// mount(2). An image the kernel cannot read as it is, or one with a shadow,
// reaches the loop device as a file served by the program itself
// (DAServedImageFile), which stops when the image is ejected.
//
// An image is attached when a loop device's backing file is the image, or
// the file served for it.
#pragma once

#include "base/MacTypes.h"
#include "diskarbitration/DAImageSource.h"

#include <memory>
#include <string>
#include <vector>

struct DAAttachOptions {
    // A writable image is attached read-write unless this is set; an image
    // the user may not write, or one only the program reads, stays
    // read-only.
    bool readOnly = true;
    // When not empty, the image is attached writable whatever readOnly says,
    // and every write goes to this shadow file (DAShadowImageSource); the
    // image stays as it is.
    std::string shadowPath;
    // The device's logical block size (512 to 4096, a power of two; 0: the
    // system's). Loop devices bound here take it, unless the volume's own
    // blocks are smaller; udisks2 takes none.
    UInt32 blockSize = 0;
    // Where further volumes of the same image begin (the Mac volume of a
    // hybrid disc beside its ISO 9660 one): each is attached and mounted
    // too; one the system cannot mount is left out, with a line on stderr.
    std::vector<UInt64> alsoAt;
};

struct DAAttachedImage {
    std::string imagePath;
    std::string device;
    // Empty when no volume of it is mounted.
    std::string mountPoint;
};

class DAImageAttach {
public:
    // Whether images can be attached here: noErr, or an error with why.
    static OSStatus CheckAvailable(std::string& why);

    // Attaches the image at imagePath (absolute) over size bytes from offset
    // (0: to its end), as the options say, and mounts its volume with the
    // type the volume's signature shows. With a source, the source is served
    // in place of the file. When the volume cannot be mounted nothing stays
    // attached. noErr, or an error with its text.
    static OSStatus AttachAndMount(const std::string& imagePath, std::unique_ptr<DAImageSource> source,
                                   UInt64 offset, UInt64 size, DAAttachedImage& attached,
                                   std::string& errorText) {
        return AttachAndMount(imagePath, std::move(source), offset, size, DAAttachOptions(), attached,
                              errorText);
    }
    static OSStatus AttachAndMount(const std::string& imagePath, std::unique_ptr<DAImageSource> source,
                                   UInt64 offset, UInt64 size, const DAAttachOptions& options,
                                   DAAttachedImage& attached, std::string& errorText);

    // The images attached now.
    static std::vector<DAAttachedImage> Attached();

    // Unmounts every volume of the image, detaches its devices and stops
    // its server. A volume that cannot be unmounted leaves the image
    // attached and answers its error.
    static OSStatus Eject(const std::string& imagePath, std::string& errorText);

    // Ejects every image this program serves (when it quits).
    static void EjectServed();
};
