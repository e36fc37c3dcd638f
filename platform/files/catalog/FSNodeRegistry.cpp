/*
 * Hands out node ids, and finds an item's id by its identity or its record and path by its id.
 * Each volume pairs a table of records with an index from device and inode to id, and the index
 * reads the identity back out of the table. A change of identity therefore keeps a fixed order:
 * erase the id from the index, change the record, insert the id again. The public methods that
 * touch the volumes hold the one mutex throughout, and records are copied out to the caller.
 */
#include "files/catalog/FSNodeRegistry.h"

#include <vector>

// The callback keeps this, so a Volume must stay at its address; a std::map does not move its
// elements.
FSNodeRegistry::Volume::Volume()
    : ids([this](UInt32 id, dev_t& dev, ino_t& ino) {
          dev = nodes[id].dev;
          ino = nodes[id].ino;
      }) {}

FSNodeRegistry::Node* FSNodeRegistry::Volume::At(UInt32 id) {
    return id < nodes.size() && nodes[id].parentID != 0 ? &nodes[id] : nullptr;
}

void FSNodeRegistry::Volume::Put(UInt32 id, Node node) {
    if (id >= nodes.size()) nodes.resize(size_t(id) + 1);
    nodes[id] = std::move(node);
}

// The id must be in use. Its index entry goes first, while the record still holds the identity to
// erase.
void FSNodeRegistry::Volume::Remove(UInt32 id) {
    Node& node = nodes[id];
    ids.Erase(id, node.dev, node.ino);
    node = Node();
}

FSNodeRegistry& FSNodeRegistry::Shared() {
    static FSNodeRegistry* registry = new FSNodeRegistry;
    return *registry;
}

void FSNodeRegistry::SetRoot(SInt16 vRefNum, dev_t dev, ino_t ino) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    if (Node* old = volume.At(kRootID)) {
        if (old->dev == dev && old->ino == ino) return;
        volume.ids.Erase(kRootID, old->dev, old->ino);
    }
    volume.Put(kRootID, Node{kRootParentID, std::string(), dev, ino});
    volume.ids.Insert(kRootID, dev, ino);
}

UInt32 FSNodeRegistry::Register(SInt16 vRefNum, UInt32 parentID, const std::string& name, dev_t dev,
                                ino_t ino, UInt64 birth) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    UInt32 known = volume.ids.Find(dev, ino);
    if (known != 0 && known != kRootID) {
        UInt64 knownBirth = volume.nodes[known].birth;
        // Two known creation times that differ mean a reused inode; when either is unknown (0),
        // the item counts as the same.
        if (knownBirth && birth && knownBirth != birth) {
            volume.Remove(known); // that item is gone; its inode is another's now
            known = 0;
        }
    }
    if (known != 0) {
        Node& node = volume.nodes[known];
        if (known != kRootID) {
            // A file with two hard links has one id, whose place is that of the link registered
            // last.
            node.parentID = parentID;
            node.name = name;
        }
        return known;
    }
    UInt32 id = volume.nextID++;
    volume.Put(id, Node{parentID, name, dev, ino, birth});
    volume.ids.Insert(id, dev, ino);
    return id;
}

bool FSNodeRegistry::Find(SInt16 vRefNum, UInt32 nodeID, Node& out) {
    std::lock_guard lock(fMutex);
    auto volume = fVolumes.find(vRefNum);
    if (volume == fVolumes.end()) return false;
    Node* node = volume->second.At(nodeID);
    if (!node) return false;
    out = *node;
    return true;
}

bool FSNodeRegistry::FindWithPath(SInt16 vRefNum, UInt32 nodeID, int maxDepth, Node& out, std::string& path) {
    std::lock_guard lock(fMutex);
    auto found = fVolumes.find(vRefNum);
    if (found == fVolumes.end()) return false;
    Volume& volume = found->second;
    Node* node = volume.At(nodeID);
    if (!node) return false;
    std::vector<const std::string*> names{&node->name};
    for (UInt32 parent = node->parentID; parent != kRootID;) {
        Node* above = volume.At(parent);
        // names holds the node and the folders passed so far, so a/b/c needs a maxDepth of at
        // least 2. The limit also ends a walk round a cycle of parents. The root itself gives
        // false, as id 1 has no record.
        if (int(names.size()) > maxDepth || !above) return false;
        names.push_back(&above->name);
        parent = above->parentID;
    }
    out = *node;
    path.clear();
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) path += '/';
        path += **name;
    }
    return true;
}

void FSNodeRegistry::Move(SInt16 vRefNum, UInt32 nodeID, UInt32 newParentID, const std::string& newName) {
    std::lock_guard lock(fMutex);
    Node* node = fVolumes[vRefNum].At(nodeID);
    if (node && nodeID != kRootID) {
        node->parentID = newParentID;
        node->name = newName;
    }
}

// The records of items inside a forgotten folder stay, but FindWithPath fails for them, as their
// chain of parents is broken.
void FSNodeRegistry::Forget(SInt16 vRefNum, UInt32 nodeID) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    if (nodeID != kRootID && volume.At(nodeID)) volume.Remove(nodeID);
}

void FSNodeRegistry::SwapIdentities(SInt16 vRefNum, UInt32 id1, UInt32 id2) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    Node *a = volume.At(id1), *b = volume.At(id2);
    if (!a || !b) return;
    // Both ids leave the index before either record changes, and go back only when both records
    // are final.
    volume.ids.Erase(id1, a->dev, a->ino);
    volume.ids.Erase(id2, b->dev, b->ino);
    std::swap(a->dev, b->dev);
    std::swap(a->ino, b->ino);
    std::swap(a->birth, b->birth);
    volume.ids.Insert(id1, a->dev, a->ino);
    volume.ids.Insert(id2, b->dev, b->ino);
}

void FSNodeRegistry::SetIdentity(SInt16 vRefNum, UInt32 nodeID, dev_t dev, ino_t ino, UInt64 birth) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    Node* node = volume.At(nodeID);
    if (!node) return;
    volume.ids.Erase(nodeID, node->dev, node->ino);
    node->dev = dev;
    node->ino = ino;
    node->birth = birth;
    volume.ids.Insert(nodeID, dev, ino);
}
