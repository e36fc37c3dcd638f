// One file served through FUSE from a thread of the program (read-only
// unless its source takes writes): the way an image that only the program
// can read, or a shadowed one, reaches a loop device. The
// file lives in a fresh folder inside the program's runtime folder (0700,
// this user's only), mounted for this user alone; the thread answers the
// kernel until Stop, which unmounts it and removes the folder.
#pragma once

#include "base/MacTypes.h"
#include "diskarbitration/DAImageSource.h"

#include <memory>
#include <string>
#include <thread>

struct fuse;

class DAServedImageFile {
public:
    DAServedImageFile(std::unique_ptr<DAImageSource> source, std::string name);
    ~DAServedImageFile();
    DAServedImageFile(const DAServedImageFile&) = delete;
    DAServedImageFile& operator=(const DAServedImageFile&) = delete;

    // Mounts the folder and starts the serving thread. noErr, or an error
    // with its text in ErrorText() (no FUSE here, the runtime folder refused).
    OSStatus Start();
    // Unmounts and joins the thread; nothing when not started.
    void Stop();

    // The served file's path (empty before Start).
    const std::string& FilePath() const { return fFilePath; }
    const std::string& MountPoint() const { return fMountPoint; }
    const std::string& ErrorText() const { return fErrorText; }
    // Whether path names a file that such a server serves.
    static bool IsServedPath(const std::string& path);

    // The operations of the file system; public for the C callbacks only.
    DAImageSource& Source() { return *fSource; }
    const std::string& Name() const { return fName; }
    UInt64 Length() const { return fLength; }

private:
    OSStatus Refuse(OSStatus code, std::string text);

    std::unique_ptr<DAImageSource> fSource;
    std::string fName;
    UInt64 fLength = 0;
    std::string fMountPoint;
    std::string fFilePath;
    std::string fErrorText;
    struct fuse* fFuse = nullptr;
    std::thread fThread;
};
