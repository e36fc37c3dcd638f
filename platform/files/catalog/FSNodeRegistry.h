// The node ids of the items met so far, per volume, for the life of the
// process: an id stands for one item (device and inode) at one place (its
// parent's id and its name). The root folder of every volume is 2 and its
// parent 1; other ids count up from 16 and are never given twice.
//
// The registry keeps names, not paths, so renaming or moving a folder changes
// one record and its contents follow.
#pragma once

#include "base/MacTypes.h"

#include "files/catalog/FSIdentityIndex.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

class FSNodeRegistry {
public:
    struct Node {
        UInt32 parentID = 0;
        std::string name; // POSIX bytes; empty for the root
        dev_t dev = 0;
        ino_t ino = 0;
        UInt64 birth = 0; // creation time in ns, 0 when unknown: inode numbers are reused
    };

    static constexpr UInt32 kRootParentID = 1;
    static constexpr UInt32 kRootID = 2;
    static constexpr UInt32 kFirstID = 16;

    static FSNodeRegistry& Shared();

    // Records the root of a volume (again, when its mount changed).
    void SetRoot(SInt16 vRefNum, dev_t dev, ino_t ino);
    // The id of the item at (parentID, name) whose identity is (dev, ino,
    // birth): its existing id, moved to that place when it was known
    // elsewhere, or a new one.
    UInt32 Register(SInt16 vRefNum, UInt32 parentID, const std::string& name, dev_t dev, ino_t ino,
                    UInt64 birth);
    bool Find(SInt16 vRefNum, UInt32 nodeID, Node& out);
    // The node and its path below the volume's root ("a/b/name"), from the
    // names of the node and the folders above it; false when one of them is
    // unknown or the chain is deeper than maxDepth.
    bool FindWithPath(SInt16 vRefNum, UInt32 nodeID, int maxDepth, Node& out, std::string& path);
    // The item's place changed (renamed or moved).
    void Move(SInt16 vRefNum, UInt32 nodeID, UInt32 newParentID, const std::string& newName);
    void Forget(SInt16 vRefNum, UInt32 nodeID);
    // Two items swapped contents: each id keeps its place and takes the
    // other's identity.
    void SwapIdentities(SInt16 vRefNum, UInt32 id1, UInt32 id2);
    // The item at an id's place was replaced by another file.
    void SetIdentity(SInt16 vRefNum, UInt32 nodeID, dev_t dev, ino_t ino, UInt64 birth);

private:
    FSNodeRegistry() = default;

    // A build registers every file it reads: the nodes lie in a table by
    // id, without a map's node around each, and the identity index holds
    // ids alone.
    struct Volume {
        Volume();
        Volume(const Volume&) = delete;
        Volume& operator=(const Volume&) = delete;

        // Null for an id not in use.
        Node* At(UInt32 id);
        void Put(UInt32 id, Node node);
        void Remove(UInt32 id);

        std::deque<Node> nodes; // by id; parentID 0 marks an id not in use
        FSIdentityIndex ids;
        UInt32 nextID = kFirstID;
    };

    std::mutex fMutex;
    std::map<SInt16, Volume> fVolumes;
};
