/*
 * Disables and re-enables the content of a window's drawers, using the collaborator dependency
 * list as the record of which ones it disabled. Deactivating walks the desktop's windows and makes
 * each drawer it disables a dependent; reactivating walks only those dependents and then ends the
 * dependencies, so the next round starts with an empty list.
 */
#include "src/hiview/events/CWindowDeactivator.h"

#include "carbon/hiview/HIView.h"
#include "carbon/windows/Drawers.h"
#include "src/foundation/collections/TPtrArray.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <vector>

namespace {

HIViewRef ContentViewOf(CWindow& window) {
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window.GetMacWindow()), kHIViewWindowContentID, &content);
    return content;
}

// Carries the arguments of one walk through the untyped data pointer of DoForEachWindow; it lives
// on the caller's stack, so it is valid only during the walk.
struct Deactivation {
    CWindowDeactivator* deactivator;
    WindowRef parent;
};

void DeactivateIfAttached(CWindow* drawer, void* data) {
    auto* d = static_cast<Deactivation*>(data);
    // The desktop's list has empty places while it disposes of its windows.
    if (!drawer || !drawer->IsDrawerWindow() || !drawer->IsActive() || GetDrawerParent(drawer->GetMacWindow()) != d->parent ||
        !drawer->IsNibWindow())
        return;
    HIViewRef content = ContentViewOf(*drawer);
    // Content already disabled is left out of the dependents, so reactivation won't enable it. It
    // also makes a second deactivation in a row add nothing.
    if (!content || !IsControlEnabled(content)) return;
    DisableControl(content);
    drawer->DependUpon(d->deactivator);
}

} // namespace

void CWindowDeactivator::DeactivateAttachedDrawers(CWindow& window) {
    if (!gDesktop) return;
    Deactivation deactivation{this, window.GetMacWindow()};
    gDesktop->DoForEachWindow(&DeactivateIfAttached, &deactivation);
}

void CWindowDeactivator::ReactivateAttachedDrawers() {
    CPtrArray_CCollaborator* dependents = GetDependents();
    if (!dependents) return;
    // Ending a dependency changes the list.
    std::vector<CCollaborator*> drawers;
    // The list counts from 1, hence the inclusive upper bound.
    for (long i = 1; i <= dependents->GetNumItems(); ++i) drawers.push_back(dependents->NthItem(i));
    for (CCollaborator* dependent : drawers) {
        auto* drawer = dynamic_cast<CWindow*>(dependent);
        if (drawer && drawer->IsNibWindow())
            if (HIViewRef content = ContentViewOf(*drawer)) EnableControl(content);
        dependent->CancelDependency(this);
    }
}
