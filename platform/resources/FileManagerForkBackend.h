// A resource file reached through the File Manager: the resource fork of a
// file (kept in its AppleDouble partner) or its data fork. The whole fork is
// read with the fork calls and replaced at once with FSReplaceForkContents,
// so the file keeps its node id and a failed write leaves the old fork.
#pragma once

#include "files/Files.h"
#include "resources/ResourceForkBackend.h"

#include <memory>
#include <string>

class FileManagerForkBackend : public ResourceForkBackend {
public:
    // A backend on the fork of the item. When the item could not be found
    // (lookupError not 0), every read answers that error, so the Resource
    // Manager reports it.
    static std::unique_ptr<FileManagerForkBackend> ForItem(OSErr lookupError, const FSRef& ref,
                                                           bool resourceFork);

    OSErr ReadFork(std::vector<UInt8>& bytes) override;
    OSErr WriteFork(const std::vector<UInt8>& bytes) override;
    bool CanWrite() const override;
    std::string Identity() const override;

private:
    FileManagerForkBackend(OSErr lookupError, const FSRef& ref, bool resourceFork);
    HFSUniStr255 ForkName() const;

    OSErr fLookupError;
    FSRef fRef;
    bool fResourceFork;
    std::string fPath;
};
