// An open resource file: its resources in memory, the backend its fork lives
// on, and whether anything changed since it was last written.
#pragma once

#include "resources/ResourceEntry.h"
#include "resources/ResourceForkBackend.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class ResourceFile {
public:
    ResourceFile(short refNum, std::unique_ptr<ResourceForkBackend> backend, bool openForWriting,
                 ResourceForkModel model);

    short RefNum() const { return fRefNum; }
    std::string Identity() const { return fBackend->Identity(); }

    // Opened for writing and its map not marked read-only.
    bool Writable() const;

    UInt16 Attributes() const { return fAttributes; }
    void SetAttributes(UInt16 attributes);

    ResourceEntry* Find(ResType type, SInt16 id);
    ResourceEntry* FindNamed(ResType type, const std::string& name);
    // index counts from 1 among the resources of the type.
    ResourceEntry* FindIndexed(ResType type, long index);
    long Count(ResType type) const;
    std::vector<ResType> Types() const;
    bool Owns(const ResourceEntry* entry) const;

    // Whether one more resource (of a type perhaps new) still fits the map.
    bool HasRoomFor(ResType type, std::size_t nameLength) const;
    ResourceEntry& Add(ResourceItem item);
    void Remove(ResourceEntry* entry);

    // The map changed in a way that must be written at the next update.
    void MarkChanged() { fChanged = true; }
    // Takes the handle's bytes as the resource's stored data.
    static void Commit(ResourceEntry& entry);

    // Writes the fork when anything changed: changed resources are committed
    // from their handles first.
    OSErr Update();

    std::list<ResourceEntry>& Entries() { return fEntries; }

private:
    bool NeedsWriting() const;
    ResourceForkModel Snapshot() const;

    short fRefNum;
    std::unique_ptr<ResourceForkBackend> fBackend;
    bool fOpenForWriting;
    UInt16 fAttributes;
    bool fChanged = false;
    // A list, so that entries stay where they are while others come and go.
    std::list<ResourceEntry> fEntries;
};
