// Registry objects below a service, described once and made afresh each
// time the registry lists them, as the system's registry does for the block
// storage below a drive. Header-only, like the other test support.
#pragma once

#include "iokit/IORegistry.h"

#include <map>
#include <string>
#include <vector>

struct FakeRegistryNode {
    std::string path;
    std::string className;
    std::map<std::string, std::string> strings;
    std::map<std::string, SInt64> numbers;
    std::vector<FakeRegistryNode> children;
};

inline void AttachFakeChildren(IORegistryObject& parent, std::vector<FakeRegistryNode> nodes) {
    parent.listChildren = [nodes](IORegistryObject& self, std::vector<io_object_t>& children) {
        for (const FakeRegistryNode& node : nodes) {
            auto* child = new IORegistryObject(node.path, node.className, &self);
            child->stringProperties = node.strings;
            child->numberProperties = node.numbers;
            AttachFakeChildren(*child, node.children);
            children.push_back(child);
        }
    };
}

// A CD drive's driver with a disc in it, as the system reports an sr device.
inline FakeRegistryNode FakeCDDriver(const std::string& path, const std::string& bsdName) {
    FakeRegistryNode medium{path + "/media", "IOMedia", {{"BSD Name", bsdName}, {"Type", "CD-ROM"}},
                            {{"Whole", 1}, {"Size", 2048 * 300}, {"Preferred Block Size", 2048}}, {}};
    return FakeRegistryNode{path, "IOCDBlockStorageDriver", {}, {{"CD Features", 2}}, {medium}};
}
