// A resource fork kept as the whole content of a plain file at a POSIX path,
// as the application bundle's resource files are. Writes go to a temporary
// file in the same folder, which is then renamed over the target.
#pragma once

#include "resources/ResourceForkBackend.h"

#include <memory>

class PosixForkBackend : public ResourceForkBackend {
public:
    // A backend on an existing file (symbolic links are followed once, here,
    // so that later writes replace the file and not the link). fnfErr when
    // there is no file, notAFileErr for a folder, paramErr for a bad path.
    static OSErr Open(const char* path, std::unique_ptr<PosixForkBackend>& backend);

    // Makes a new file holding the given fork; dupFNErr when something is
    // already there.
    static OSErr Create(const char* path, const std::vector<UInt8>& fork);

    OSErr ReadFork(std::vector<UInt8>& bytes) override;
    OSErr WriteFork(const std::vector<UInt8>& bytes) override;
    bool CanWrite() const override;
    std::string Identity() const override;

    const std::string& Path() const { return fPath; }

private:
    PosixForkBackend(std::string path, std::string identity)
        : fPath(std::move(path)), fIdentity(std::move(identity)) {}

    std::string fPath;
    std::string fIdentity;
};
