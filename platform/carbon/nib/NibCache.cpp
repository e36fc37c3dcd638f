/*
 * Looks a path up in one process-wide map and goes to NibReader only on a miss, so a file edited
 * after its first good read keeps its old description until the process restarts.
 */
#include "carbon/nib/NibCache.h"

#include "carbon/nib/NibReader.h"

namespace carbon_internal {

NibCache& NibCache::Shared() {
    static NibCache* cache = new NibCache;  // never destroyed: windows may be built at exit
    return *cache;
}

std::shared_ptr<const NibDescription> NibCache::Get(const std::string& path, std::string& message) {
    auto found = fFiles.find(path);
    if (found != fFiles.end()) return found->second;
    std::shared_ptr<const NibDescription> description = NibReader::ReadFile(path, message);
    if (description) fFiles.emplace(path, description);
    return description;
}

}  // namespace carbon_internal
