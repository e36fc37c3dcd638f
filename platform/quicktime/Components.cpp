/*
 * Registers the built-in movie components and opens and closes instances of registered ones.
 * OpenADefaultComponent looks up a match and passes it to OpenComponent, whose result the caller
 * owns until CloseComponent deletes it.
 */
#include "quicktime/Components.h"

#include "base/MacErrors.h"
#include "quicktime/MovieExportInstance.h"

#include <mutex>

namespace {

const ComponentDescription kMovieComponents[] = {
    {'spit', 'AIFF', 'soun', canMovieExportFiles, 0},
    {'spit', 'snd ', 'soun', 0, 0},
    {'eat ', 'OggS', 'soun', 0, 0},
    {'eat ', 'sfil', 'soun', 0, 0},
    {'dcom', 'zlib', 'appl', 0, 0},
};

} // namespace

void RegisterMovieComponents() {
    static std::mutex lock;
    // Held across both search and registration, so two threads cannot add the same entry twice.
    std::lock_guard guard(lock);
    for (const ComponentDescription& description : kMovieComponents) {
        ComponentDescription exact = description;
        // A full mask makes all flags count in the match, so a similar component with other flags
        // does not stand in for this one.
        exact.componentFlagsMask = ~0u;
        if (!FindNextComponent(nullptr, &exact))
            RegisterComponent(&description, nullptr, 0, nullptr, nullptr, nullptr);
    }
}

ComponentInstance OpenComponent(Component component) {
    ComponentDescription description;
    if (!component || GetComponentInfo(component, &description, nullptr, nullptr, nullptr) != noErr) return nullptr;
    return new ComponentInstanceRecord(description);
}

OSErr CloseComponent(ComponentInstance instance) {
    if (!instance) return badComponentInstance;
    delete instance;
    return noErr;
}

OSErr OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* ci) {
    if (!ci) return paramErr;
    *ci = nullptr;
    // Zero maker, flags and mask leave those fields open.
    ComponentDescription looking{componentType, componentSubType, 0, 0, 0};
    Component found = FindNextComponent(nullptr, &looking);
    if (!found) return invalidComponentID;
    *ci = OpenComponent(found);
    return *ci ? OSErr(noErr) : OSErr(invalidComponentID);
}
