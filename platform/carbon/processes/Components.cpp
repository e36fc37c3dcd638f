/*
 * Keeps one process-wide list of component records and serves registration, search and queries
 * from it under gLock. A Component is the address of its list node, which std::list keeps fixed
 * while other records come and go. Registering or searching first lists the sound cards, so they
 * stand before registered components. The helpers that touch the list take no lock themselves and
 * rely on the caller holding it.
 */
#include "carbon/processes/Components.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <string>

inline constexpr OSErr invalidComponentID = -3000;

struct ComponentRecord {
    ComponentDescription description;
    std::string name; // Mac Roman bytes, at most 255
};

namespace {

std::mutex gLock;
std::list<ComponentRecord> gComponents;
bool gSystemComponentsListed = false;

// Leaves the flag fields out of the comparison, so a search for {'sdev', 0, 0} finds a sound
// output of whatever subtype or manufacturer.
bool Matches(const ComponentDescription& have, const ComponentDescription& want) {
    return (want.componentType == 0 || want.componentType == have.componentType) &&
           (want.componentSubType == 0 || want.componentSubType == have.componentSubType) &&
           (want.componentManufacturer == 0 || want.componentManufacturer == have.componentManufacturer);
}

// Keeps printable ASCII alone, so a two-byte UTF-8 letter vanishes; the cut at 255 lets the length
// fit the single byte GetComponentInfo writes.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text)
        if (UInt8(c) >= 0x20 && UInt8(c) < 0x7F) out += c;
    return out.substr(0, 255);
}

// The cards' first lines read " 0 [PCH            ]: HDA-Intel - HDA Intel PCH".
void ListSoundCards() {
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    while (std::getline(cards, line)) {
        size_t bracket = line.find(" [");
        size_t colon = line.find("]: ");
        if (bracket == std::string::npos || colon == std::string::npos || colon < bracket) continue;
        // For the line shown above, the search needs a dash with spaces around it, so it passes
        // the hyphen in "HDA-Intel" and leaves "HDA Intel PCH".
        size_t dash = line.find(" - ", colon);
        std::string name = dash == std::string::npos ? line.substr(colon + 3) : line.substr(dash + 3);
        ComponentRecord record{{kSoundOutputDeviceType, kALSASoundOutputSubType, 0, 0, 0}, Printable(name)};
        gComponents.push_back(record);
    }
}

void ListSystemComponents() {
    if (gSystemComponentsListed) return;
    // Set before reading, so the file is tried once even when it cannot be opened.
    gSystemComponentsListed = true;
    ListSoundCards();
}

// Compares addresses without reading through the handle, so null finds nothing. The result may be
// used only while the caller keeps gLock.
ComponentRecord* Find(Component component) {
    for (ComponentRecord& r : gComponents)
        if (&r == component) return &r;
    return nullptr;
}

} // namespace

Component RegisterComponent(const ComponentDescription* cd, void*, SInt16, Handle componentName, Handle, Handle) {
    if (!cd) return nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    ListSystemComponents();
    std::string name;
    if (componentName && *componentName && GetHandleSize(componentName) > 0) {
        // The stated length is capped by the bytes present: a 6-byte handle whose first byte says
        // 10 yields 5. UInt8 keeps lengths above 127 from turning negative.
        size_t length = std::min<size_t>(UInt8((*componentName)[0]), size_t(GetHandleSize(componentName) - 1));
        name.assign(*componentName + 1, length);
    }
    gComponents.push_back(ComponentRecord{*cd, name});
    return &gComponents.back();
}

OSErr UnregisterComponent(Component component) {
    std::lock_guard<std::mutex> guard(gLock);
    for (auto it = gComponents.begin(); it != gComponents.end(); ++it) {
        if (&*it == component) {
            gComponents.erase(it);
            return noErr;
        }
    }
    return invalidComponentID;
}

Component FindNextComponent(Component a, const ComponentDescription* looking) {
    if (!looking) return nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    ListSystemComponents();
    auto it = gComponents.begin();
    if (a) {
        while (it != gComponents.end() && &*it != a) ++it;
        if (it == gComponents.end()) return nullptr;
        ++it;
    }
    for (; it != gComponents.end(); ++it)
        if (Matches(it->description, *looking)) return &*it;
    return nullptr;
}

long CountComponents(const ComponentDescription* looking) {
    long count = 0;
    // gLock is not recursive and FindNextComponent takes it, so this loop must not hold it.
    for (Component c = FindNextComponent(nullptr, looking); c; c = FindNextComponent(c, looking)) ++count;
    return count;
}

OSErr GetComponentInfo(Component component, ComponentDescription* cd, Handle componentName, Handle, Handle) {
    std::lock_guard<std::mutex> guard(gLock);
    ComponentRecord* record = Find(component);
    if (!record) return invalidComponentID;
    if (cd) *cd = record->description;
    if (componentName) {
        SetHandleSize(componentName, Size(record->name.size() + 1));
        // A failed resize has to stop here, before the length byte and name are written; cd is
        // already filled by then.
        if (MemError() != noErr) return MemError();
        (*componentName)[0] = char(record->name.size());
        std::memcpy(*componentName + 1, record->name.data(), record->name.size());
    }
    return noErr;
}
