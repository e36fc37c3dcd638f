#include "files/catalog/FSNodeRegistry.h"

#include <vector>

FSNodeRegistry& FSNodeRegistry::Shared() {
    static FSNodeRegistry* registry = new FSNodeRegistry;
    return *registry;
}

void FSNodeRegistry::SetRoot(SInt16 vRefNum, dev_t dev, ino_t ino) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    auto old = volume.nodes.find(kRootID);
    if (old != volume.nodes.end()) {
        if (old->second.dev == dev && old->second.ino == ino) return;
        volume.ids.erase({old->second.dev, old->second.ino});
    }
    volume.nodes[kRootID] = Node{kRootParentID, std::string(), dev, ino};
    volume.ids[{dev, ino}] = kRootID;
}

UInt32 FSNodeRegistry::Register(SInt16 vRefNum, UInt32 parentID, const std::string& name, dev_t dev,
                                ino_t ino, UInt64 birth) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    auto known = volume.ids.find({dev, ino});
    if (known != volume.ids.end() && known->second != kRootID) {
        UInt64 knownBirth = volume.nodes[known->second].birth;
        if (knownBirth && birth && knownBirth != birth) {
            volume.nodes.erase(known->second); // that item is gone; its inode is another's now
            volume.ids.erase(known);
            known = volume.ids.end();
        }
    }
    if (known != volume.ids.end()) {
        Node& node = volume.nodes[known->second];
        if (known->second != kRootID) {
            node.parentID = parentID;
            node.name = name;
        }
        return known->second;
    }
    UInt32 id = volume.nextID++;
    volume.nodes[id] = Node{parentID, name, dev, ino, birth};
    volume.ids[{dev, ino}] = id;
    return id;
}

bool FSNodeRegistry::Find(SInt16 vRefNum, UInt32 nodeID, Node& out) {
    std::lock_guard lock(fMutex);
    auto volume = fVolumes.find(vRefNum);
    if (volume == fVolumes.end()) return false;
    auto node = volume->second.nodes.find(nodeID);
    if (node == volume->second.nodes.end()) return false;
    out = node->second;
    return true;
}

bool FSNodeRegistry::FindWithPath(SInt16 vRefNum, UInt32 nodeID, int maxDepth, Node& out, std::string& path) {
    std::lock_guard lock(fMutex);
    auto volume = fVolumes.find(vRefNum);
    if (volume == fVolumes.end()) return false;
    const auto& nodes = volume->second.nodes;
    auto node = nodes.find(nodeID);
    if (node == nodes.end()) return false;
    std::vector<const std::string*> names{&node->second.name};
    for (UInt32 parent = node->second.parentID; parent != kRootID;) {
        auto above = nodes.find(parent);
        if (int(names.size()) > maxDepth || above == nodes.end()) return false;
        names.push_back(&above->second.name);
        parent = above->second.parentID;
    }
    out = node->second;
    path.clear();
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) path += '/';
        path += **name;
    }
    return true;
}

void FSNodeRegistry::Move(SInt16 vRefNum, UInt32 nodeID, UInt32 newParentID, const std::string& newName) {
    std::lock_guard lock(fMutex);
    auto& nodes = fVolumes[vRefNum].nodes;
    auto node = nodes.find(nodeID);
    if (node != nodes.end() && nodeID != kRootID) {
        node->second.parentID = newParentID;
        node->second.name = newName;
    }
}

void FSNodeRegistry::Forget(SInt16 vRefNum, UInt32 nodeID) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    auto node = volume.nodes.find(nodeID);
    if (node == volume.nodes.end() || nodeID == kRootID) return;
    auto id = volume.ids.find({node->second.dev, node->second.ino});
    if (id != volume.ids.end() && id->second == nodeID) volume.ids.erase(id);
    volume.nodes.erase(node);
}

void FSNodeRegistry::SwapIdentities(SInt16 vRefNum, UInt32 id1, UInt32 id2) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    auto a = volume.nodes.find(id1), b = volume.nodes.find(id2);
    if (a == volume.nodes.end() || b == volume.nodes.end()) return;
    std::swap(a->second.dev, b->second.dev);
    std::swap(a->second.ino, b->second.ino);
    std::swap(a->second.birth, b->second.birth);
    volume.ids[{a->second.dev, a->second.ino}] = id1;
    volume.ids[{b->second.dev, b->second.ino}] = id2;
}

void FSNodeRegistry::SetIdentity(SInt16 vRefNum, UInt32 nodeID, dev_t dev, ino_t ino, UInt64 birth) {
    std::lock_guard lock(fMutex);
    Volume& volume = fVolumes[vRefNum];
    auto node = volume.nodes.find(nodeID);
    if (node == volume.nodes.end()) return;
    auto old = volume.ids.find({node->second.dev, node->second.ino});
    if (old != volume.ids.end() && old->second == nodeID) volume.ids.erase(old);
    node->second.dev = dev;
    node->second.ino = ino;
    node->second.birth = birth;
    volume.ids[{dev, ino}] = nodeID;
}
