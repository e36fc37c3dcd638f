// The chain of open resource files and the handles handed out for their
// resources. Files are kept from the bottom (the application's resource file)
// to the top (the most recently opened); a search starts at the current file
// and goes down. One lock guards it all: worker threads read messages from
// resources too.
#pragma once

#include "resources/ResourceFile.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ResourceChain {
public:
    static ResourceChain& Shared();

    std::recursive_mutex& Lock() { return fLock; }

    // Puts an opened file on the chain: on top as the current file, or at the
    // bottom as the application's resource file (current only when alone).
    // answers the file's reference number.
    short Insert(std::unique_ptr<ResourceForkBackend> backend, bool openForWriting, ResourceForkModel model,
                 bool asApplicationFile);
    // Takes the file off the chain, disposing of the handles of its resources.
    void Remove(short refNum);

    ResourceFile* File(short refNum);
    ResourceFile* FileWithIdentity(const std::string& identity);
    ResourceFile* Current();
    short CurrentRefNum();
    bool MakeCurrent(short refNum);
    short ApplicationRefNum() const { return fApplicationRefNum; }

    // The files a chain-wide search looks in: the current one, then those below it.
    std::vector<ResourceFile*> SearchOrder();

    // The handle of a resource, made (and loaded when load is true) on first use.
    Handle HandleFor(ResourceFile& file, ResourceEntry& entry, bool load);
    // Makes a caller's handle the handle of a newly added resource.
    void Adopt(ResourceFile& file, ResourceEntry& entry, Handle h);
    // Fills an empty placeholder handle with the resource's data.
    OSErr Load(ResourceEntry& entry);
    // The file and entry a resource handle belongs to; false for other handles.
    bool Owner(Handle h, ResourceFile*& file, ResourceEntry*& entry);
    // The handle stops being a resource handle (it is not disposed of).
    void Forget(Handle h);

private:
    std::size_t IndexOf(short refNum) const;
    short NewRefNum();

    std::recursive_mutex fLock;
    std::vector<std::unique_ptr<ResourceFile>> fFiles; // bottom first
    std::size_t fCurrent = 0;
    short fApplicationRefNum = 0;
    short fNextRefNum = kFirstRefNum;
    // 0 and 1 stood for the system and ROM files; callers release resources
    // only from files numbered above 1.
    static constexpr short kFirstRefNum = 2;
    std::map<Handle, std::pair<ResourceFile*, ResourceEntry*>> fHandles;
};
