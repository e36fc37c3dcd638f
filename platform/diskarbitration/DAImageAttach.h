// Disc images attached as read-only block devices and their volumes
// mounted: through the udisks2 daemon where it answers (its own policy
// decides), else, for a program running as root, by binding a loop device
// and mounting with mount(2). An image the kernel cannot read as it is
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

    // Attaches the image at imagePath (absolute), read-only, over size bytes
    // from offset (0: to its end), and mounts its volume read-only with the
    // type the volume's signature shows. With a source, the source is served
    // in place of the file. When the volume cannot be mounted nothing stays
    // attached. noErr, or an error with its text.
    static OSStatus AttachAndMount(const std::string& imagePath, std::unique_ptr<DAImageSource> source,
                                   UInt64 offset, UInt64 size, DAAttachedImage& attached,
                                   std::string& errorText);

    // The images attached now.
    static std::vector<DAAttachedImage> Attached();

    // Unmounts every volume of the image, detaches its devices and stops
    // its server. A volume that cannot be unmounted leaves the image
    // attached and answers its error.
    static OSStatus Eject(const std::string& imagePath, std::string& errorText);

    // Ejects every image this program serves (when it quits).
    static void EjectServed();
};
