/*
 * Attaches images as block devices, mounts their volumes and takes both down again, through
 * udisks2 or directly. AttachAndMount first settles which file backs the device, the image or a
 * file served for it, then passes one open descriptor to AttachOne for each volume. Only the
 * served files are remembered, in a map under a mutex; Attached and Eject learn the rest from the
 * system's loop devices. A served file has to start before its device is attached and stop after
 * the device is gone.
 */
#include "diskarbitration/DAImageAttach.h"

#include "base/MacErrors.h"
#include "diskarbitration/DADirectMount.h"
#include "diskarbitration/DALoopDevices.h"
#include "diskarbitration/DAServedImageFile.h"
#include "diskarbitration/DAShadowImageSource.h"
#include "diskarbitration/DAUDisks2Images.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

// The files this program serves, by the path of the image they stand for.
std::mutex gServedLock;
// Callers hold gServedLock while they use the map.
std::map<std::string, std::unique_ptr<DAServedImageFile>>& ServedImages() {
    static std::map<std::string, std::unique_ptr<DAServedImageFile>> served;
    return served;
}

// The kernel adds this ending to a loop device's backing path once the file has been unlinked:
// "/a.img (deleted)" becomes "/a.img" again.
std::string StripDeleted(std::string path) {
    static const std::string kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return path;
}

// The image a loop device's backing file stands for: the file itself, or
// the image whose served file it is; empty for a served file of another run.
std::string ImageOfBackingFile(const std::string& backing) {
    std::string path = StripDeleted(backing);
    if (!DAServedImageFile::IsServedPath(path)) return path;
    std::lock_guard<std::mutex> lock(gServedLock);
    for (const auto& [image, served] : ServedImages())
        if (served->FilePath() == path) return image;
    return std::string();
}

// The entry leaves the map under the lock, but Stop runs after the lock is released, so other
// threads need not wait for it. An image that is not served is no error, so failure paths can call
// this freely.
void StopServing(const std::string& imagePath) {
    std::unique_ptr<DAServedImageFile> served;
    {
        std::lock_guard<std::mutex> lock(gServedLock);
        auto found = ServedImages().find(imagePath);
        if (found == ServedImages().end()) return;
        served = std::move(found->second);
        ServedImages().erase(found);
    }
    served->Stop();
}

std::string BaseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// udisks2 when it answers (asked once), else null.
DAUDisks2Images* UDisks2() {
    // The static keeps the object, and callers only borrow the pointer. A null answer is kept too,
    // so a daemon that starts later is not noticed in this run.
    static std::unique_ptr<DAUDisks2Images> udisks2 = DAUDisks2Images::Connect();
    return udisks2.get();
}

OSStatus AttachDirectly(int fd, UInt64 offset, UInt64 size, bool readOnly, UInt32 blockSize,
                        std::string& device, std::string& mountPoint, std::string& errorText) {
    int loopFd = -1;
    OSStatus status = DALoopDevices::Attach(fd, offset, size, device, loopFd, errorText, readOnly, blockSize);
    if (status == noErr) status = DADirectMount::Mount(device, readOnly, mountPoint, errorText);
    // Autoclear frees the device once its descriptor closes, unless the
    // mount holds it.
    if (loopFd >= 0) close(loopFd);
    // The mount's error is the one reported, so the result of the detach is not looked at.
    if (status != noErr && !device.empty()) DALoopDevices::Detach(device);
    return status;
}

// A volume whose own blocks are smaller than the device's block cannot be
// mounted on it: it gets a device of the system's block size instead.
OSStatus AttachOne(int fd, UInt64 offset, UInt64 size, bool readOnly, UInt32 blockSize, std::string& device,
                   std::string& mountPoint, std::string& errorText) {
    // Once udisks2 answers, its result is final: there is no fall back to a direct mount, and
    // blockSize is not used.
    if (UDisks2())
        return UDisks2()->AttachAndMount(fd, offset, size, device, mountPoint, errorText, readOnly);
    OSStatus status = AttachDirectly(fd, offset, size, readOnly, blockSize, device, mountPoint, errorText);
    // With blockSize 2048, an ioErr leads to a second try with 0. A permission error would not
    // change with the block size, so it is returned at once.
    if (status == ioErr && blockSize > 512)
        status = AttachDirectly(fd, offset, size, readOnly, 0, device, mountPoint, errorText);
    return status;
}

} // namespace

OSStatus DAImageAttach::CheckAvailable(std::string& why) {
    if (UDisks2() || geteuid() == 0) return noErr;
    why = "disc images can be attached only by the system's disk service (udisks2), which does not answer "
          "here, "
          "or when the program runs as root";
    return permErr;
}

OSStatus DAImageAttach::AttachAndMount(const std::string& imagePath, std::unique_ptr<DAImageSource> source,
                                       UInt64 offset, UInt64 size, const DAAttachOptions& options,
                                       DAAttachedImage& attached, std::string& errorText) {
    // The path is also the map key and is compared as text with the absolute backing paths of loop
    // devices, so a relative one would not be found again.
    if (imagePath.empty() || imagePath[0] != '/') {
        errorText = "the image path is not absolute";
        return paramErr;
    }
    if (OSStatus status = CheckAvailable(errorText); status != noErr) return status;
    // A shadow serves the image (as the program reads it, or the file
    // itself) with the writes laid over it.
    if (!options.shadowPath.empty()) {
        std::unique_ptr<DAImageSource> image = std::move(source);
        if (!image) image = DAFileImageSource::Open(imagePath);
        if (!image) {
            errorText = "cannot open " + imagePath + ": " + std::strerror(errno);
            return errno == ENOENT ? fnfErr : permErr;
        }
        // The shadow source takes over the image source. From here source is set, so a shadowed
        // image takes the served path below even if the caller gave none.
        source = DAShadowImageSource::Open(std::move(image), options.shadowPath, errorText);
        if (!source) return ioErr;
    }
    // Writes to a shadowed image go to its shadow: it is always writable.
    bool readOnly = options.shadowPath.empty() && (options.readOnly || source);
    std::string file = imagePath;
    // Serving moves source away and leaves it null, so readOnly has to be worked out before this.
    // A source without a shadow gives true even when options.readOnly is false.
    if (source) {
        // The map has room for one served file per image, so an earlier one is stopped before the
        // new one starts.
        StopServing(imagePath);
        auto served = std::make_unique<DAServedImageFile>(std::move(source), BaseName(imagePath));
        // The file enters the map only once it has started, so a failure here has no entry to take
        // out.
        if (OSStatus status = served->Start(); status != noErr) {
            errorText = served->ErrorText();
            return status;
        }
        file = served->FilePath();
        std::lock_guard<std::mutex> lock(gServedLock);
        ServedImages()[imagePath] = std::move(served);
    }
    int fd = open(file.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    // An image the user may not write is attached read-only, as a locked
    // disk is mounted.
    if (fd < 0 && !readOnly && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // The changed flag also applies to the mount and to the further volumes below, which share
        // this descriptor.
        readOnly = true;
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        // Saved before the text is built and the server stopped, as either may change errno.
        int error = errno;
        errorText = "cannot open " + file + ": " + std::strerror(error);
        StopServing(imagePath);
        return error == ENOENT ? fnfErr : permErr;
    }
    std::string device, mountPoint;
    OSStatus status = AttachOne(fd, offset, size, readOnly, options.blockSize, device, mountPoint, errorText);
    if (status != noErr) {
        // The descriptor may belong to the served file, so it is closed before the server stops.
        close(fd);
        StopServing(imagePath);
        return status;
    }
    attached = {imagePath, device, mountPoint};
    // Size 0 lets each further volume run to the end of the image. A failure here does not change
    // the result, and attached describes the main volume only.
    for (UInt64 at : options.alsoAt) {
        std::string moreDevice, morePoint, why;
        if (AttachOne(fd, at, 0, readOnly, options.blockSize, moreDevice, morePoint, why) != noErr)
            std::fprintf(stderr, "kavor: the volume at byte %llu of %s is not mounted: %s\n",
                         (unsigned long long)at, imagePath.c_str(), why.c_str());
    }
    // Loop devices hold their own reference to the file, so they outlive this descriptor.
    close(fd);
    return noErr;
}

std::vector<DAAttachedImage> DAImageAttach::Attached() {
    std::vector<DAAttachedImage> images;
    // An image with several devices appears once for each, under the same path. Only the first
    // mount point of a device is listed.
    for (const DALoopDevice& loop : DALoopDevices::List()) {
        std::string image = ImageOfBackingFile(loop.backingFile);
        if (image.empty()) continue;
        std::vector<std::string> points = DADirectMount::MountPointsOf(loop.device);
        images.push_back({image, loop.device, points.empty() ? std::string() : points.front()});
    }
    return images;
}

OSStatus DAImageAttach::Eject(const std::string& imagePath, std::string& errorText) {
    // Attached() returns a finished list, so detaching devices inside the loop does not disturb
    // it.
    for (const DAAttachedImage& image : Attached()) {
        if (image.imagePath != imagePath) continue;
        if (DAUDisks2Images* udisks2 = UDisks2()) {
            bool mounted = !DADirectMount::MountPointsOf(image.device).empty();
            if (OSStatus status = udisks2->Eject(image.device, mounted, errorText); status != noErr)
                return status;
            continue;
        }
        // The mount points are looked up again because the list has only one for each device, and
        // all must go before the detach.
        for (const std::string& point : DADirectMount::MountPointsOf(image.device))
            if (OSStatus status = DADirectMount::Unmount(point, errorText); status != noErr) return status;
        if (OSStatus status = DALoopDevices::Detach(image.device); status != noErr) {
            errorText = "cannot detach " + image.device;
            return status;
        }
    }
    // Reached only when no step above has failed, since stopping the server earlier would take the
    // data from under a device still in use. With no device found, it still stops the server and
    // answers noErr.
    StopServing(imagePath);
    return noErr;
}

void DAImageAttach::EjectServed() {
    std::vector<std::string> images;
    {
        // The names are copied first because Eject takes this same mutex and erases entries;
        // calling it under the lock would deadlock.
        std::lock_guard<std::mutex> lock(gServedLock);
        for (const auto& entry : ServedImages())
            images.push_back(entry.first);
    }
    // One image that stays busy does not keep the others from being ejected.
    std::string ignored;
    for (const std::string& image : images)
        Eject(image, ignored);
}
