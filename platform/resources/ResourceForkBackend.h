// Where an open resource file's fork lives. The Resource Manager reads the
// whole fork when it opens a file and writes the whole fork back when it
// updates or closes it; each route to a fork (a plain file at a path, the
// resource fork of a file kept beside it, ...) is one backend.
#pragma once

#include "base/MacTypes.h"

#include <memory>
#include <string>
#include <vector>

class ResourceForkBackend {
public:
    virtual ~ResourceForkBackend() = default;

    // The whole fork; an empty vector for a file whose fork is empty.
    // fnfErr when the file is missing.
    virtual OSErr ReadFork(std::vector<UInt8>& bytes) = 0;

    // Replaces the whole fork. Either the new fork is in place afterwards or
    // the old one is still there untouched: never a half-written fork.
    virtual OSErr WriteFork(const std::vector<UInt8>& bytes) = 0;

    // Whether WriteFork can succeed: the file (and whatever a safe replacement
    // needs) is writable by this process.
    virtual bool CanWrite() const = 0;

    // Names the underlying file: two backends on the same file answer the same
    // text, so that a file already open is not opened twice.
    virtual std::string Identity() const = 0;
};

// Opens the resource file on a backend and puts it at the top of the resource
// chain as the current file (the Resource Manager keeps the backend). A file
// that is already open answers its existing reference number. permission is
// the File Manager's: 0 whatever is allowed, 1 read only, 2 write, 3 read and
// write, 4 shared read and write (treated as 3). The result is also left in
// ResError; refNum is -1 on failure.
OSErr OpenResourceFileWithBackend(std::unique_ptr<ResourceForkBackend> backend, SInt8 permission,
                                  short* refNum);

// Writes an empty resource map into a fork that is empty; dupFNErr when the
// fork already holds something. The result is also left in ResError.
OSErr CreateResourceMapWithBackend(ResourceForkBackend& backend);
