#include "quicktime/Components.h"

#include "quicktime/MovieExportInstance.h"
#include "base/MacErrors.h"

#include <array>
#include <mutex>

struct ComponentRecord {
    ComponentDescription description;
    bool registered;
};

namespace {

std::mutex sRegistryLock;

std::array<ComponentRecord, 2>& Registry() {
    static std::array<ComponentRecord, 2> registry = {{
        {{'spit', 'AIFF', 'soun', canMovieExportFiles, 0}, true},
        {{'eat ', 'OggS', 'soun', 0, 0}, true},
    }};
    return registry;
}

bool Matches(const ComponentDescription& have, const ComponentDescription& want) {
    return (!want.componentType || want.componentType == have.componentType) &&
           (!want.componentSubType || want.componentSubType == have.componentSubType) &&
           (!want.componentManufacturer || want.componentManufacturer == have.componentManufacturer) &&
           ((have.componentFlags ^ want.componentFlags) & want.componentFlagsMask) == 0;
}

} // namespace

Component FindNextComponent(Component after, const ComponentDescription* looking) {
    std::lock_guard lock(sRegistryLock);
    auto& registry = Registry();
    size_t start = 0;
    if (after) start = size_t(after - registry.data()) + 1;
    for (size_t i = start; i < registry.size(); ++i)
        if (registry[i].registered && (!looking || Matches(registry[i].description, *looking))) return &registry[i];
    return nullptr;
}

ComponentInstance OpenComponent(Component component) {
    if (!component || !component->registered) return nullptr;
    return new ComponentInstanceRecord(component->description);
}

OSErr CloseComponent(ComponentInstance instance) {
    if (!instance) return badComponentInstance;
    delete instance;
    return noErr;
}

OSErr UnregisterComponent(Component component) {
    std::lock_guard lock(sRegistryLock);
    if (!component || !component->registered) return badComponentInstance;
    component->registered = false;
    return noErr;
}

void ResetComponentRegistry() {
    std::lock_guard lock(sRegistryLock);
    for (auto& record : Registry()) record.registered = true;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description) {
    if (!component || !description) return badComponentInstance;
    *description = component->description;
    return noErr;
}
