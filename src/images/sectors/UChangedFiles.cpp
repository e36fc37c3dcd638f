#include "src/images/sectors/UChangedFiles.h"

#include "files/catalog/FSTreePass.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex sLock;
std::vector<TFSSpec> sChanged;

bool SameDate(const UTCDateTime& a, const UTCDateTime& b) {
    return a.highSeconds == b.highSeconds && a.lowSeconds == b.lowSeconds && a.fraction == b.fraction;
}

} // namespace

UChangedFiles::ForkState UChangedFiles::StateOf(const FSSpec& file, bool resourceFork) {
    // The lookup's look at the file serves the catalog read too: one fresh
    // look a state, as the comparison of two states needs.
    FSTreePass look(FSTreePass::kItemsOnly);
    FSSpec copy = file;
    FSRef ref;
    if (FSpMakeFSRef(&copy, &ref) != noErr) return ForkState();
    return StateOf(ref, resourceFork);
}

UChangedFiles::ForkState UChangedFiles::StateOf(const FSRef& file, bool resourceFork) {
    ForkState state;
    FSCatalogInfo info;
    // Only the fork's own size is asked: a data fork's spares the look for a
    // partner file.
    if (FSGetCatalogInfo(&file, kFSCatInfoContentMod | (resourceFork ? kFSCatInfoRsrcSizes : kFSCatInfoDataSizes),
                         &info, nullptr, nullptr, nullptr) != noErr)
        return state;
    state.exists = true;
    state.length = resourceFork ? info.rsrcLogicalSize : info.dataLogicalSize;
    state.modified = info.contentModDate;
    return state;
}

void UChangedFiles::Check(const FSSpec& file, const ForkState& before, const ForkState& after, Int64 expected) {
    bool changed = !before.exists || !after.exists || before.length != after.length ||
                   !SameDate(before.modified, after.modified);
    if (expected > Int64(0) && after.exists && Int64(SInt64(after.length)) != expected) changed = true;
    if (changed) Note(file);
}

void UChangedFiles::Note(const FSSpec& file) {
    TFSSpec spec(file);
    std::lock_guard<std::mutex> hold(sLock);
    if (std::find(sChanged.begin(), sChanged.end(), spec) == sChanged.end()) sChanged.push_back(spec);
}

std::vector<TFSSpec> UChangedFiles::Take() {
    std::lock_guard<std::mutex> hold(sLock);
    std::vector<TFSSpec> taken;
    taken.swap(sChanged);
    return taken;
}
