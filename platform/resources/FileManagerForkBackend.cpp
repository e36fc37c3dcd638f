#include "resources/FileManagerForkBackend.h"

#include <unistd.h>

std::unique_ptr<FileManagerForkBackend> FileManagerForkBackend::ForItem(OSErr lookupError, const FSRef& ref,
                                                                        bool resourceFork) {
    return std::unique_ptr<FileManagerForkBackend>(
        new FileManagerForkBackend(lookupError, ref, resourceFork));
}

FileManagerForkBackend::FileManagerForkBackend(OSErr lookupError, const FSRef& ref, bool resourceFork)
    : fLookupError(lookupError), fRef(ref), fResourceFork(resourceFork) {
    UInt8 path[4096];
    if (!fLookupError) fLookupError = FSRefMakePath(&fRef, path, sizeof path);
    if (!fLookupError) fPath = reinterpret_cast<char*>(path);
}

HFSUniStr255 FileManagerForkBackend::ForkName() const {
    HFSUniStr255 name;
    fResourceFork ? FSGetResourceForkName(&name) : FSGetDataForkName(&name);
    return name;
}

OSErr FileManagerForkBackend::ReadFork(std::vector<UInt8>& bytes) {
    bytes.clear();
    if (fLookupError) return fLookupError;
    HFSUniStr255 name = ForkName();
    FSIORefNum fork = 0;
    if (OSErr err = FSOpenFork(&fRef, name.length, name.unicode, fsRdPerm, &fork)) return err;
    SInt64 size = 0;
    OSErr err = FSGetForkSize(fork, &size);
    if (!err && size > 0) {
        bytes.resize(size_t(size));
        ByteCount actual = 0;
        err = FSReadFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &actual);
        bytes.resize(actual);
    }
    FSCloseFork(fork);
    return err;
}

OSErr FileManagerForkBackend::WriteFork(const std::vector<UInt8>& bytes) {
    if (fLookupError) return fLookupError;
    HFSUniStr255 name = ForkName();
    return FSReplaceForkContents(&fRef, name.length, name.unicode, bytes.data(), bytes.size());
}

bool FileManagerForkBackend::CanWrite() const {
    if (fLookupError) return false;
    std::string folder = fPath.substr(0, fPath.rfind('/') + 1);
    bool fileWritable = fResourceFork || access(fPath.c_str(), W_OK) == 0;
    return fileWritable && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string FileManagerForkBackend::Identity() const {
    if (fLookupError) return std::string();
    return (fResourceFork ? "rsrc:" : "file:") + fPath;
}
