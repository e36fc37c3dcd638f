#include "src/builders/iso/CISODirRegistry.h"

#include <mutex>
#include <unordered_map>

namespace {
// Build threads look directories up while the main thread may make or delete
// those of another tree.
struct Registry {
    std::mutex mutex;
    std::unordered_map<UInt32, CISODir*> dirs;
    UInt32 next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
} // namespace

UInt32 CISODirRegistry::Register(CISODir* dir) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // After a wrap, ids still in use are skipped.
    while (r.next == 0 || r.dirs.count(r.next)) ++r.next;
    UInt32 id = r.next++;
    r.dirs[id] = dir;
    return id;
}

void CISODirRegistry::Unregister(UInt32 id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.dirs.erase(id);
}

CISODir* CISODirRegistry::Find(UInt32 id) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.dirs.find(id);
    return found == r.dirs.end() ? nullptr : found->second;
}
