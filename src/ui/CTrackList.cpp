#include "src/ui/CTrackList.h"

#include "src/framework/menus/CBartender.h"
#include "src/framework/tables/CArrayPaneCatcher.h"
#include "src/framework/windows/CWindow.h"

CTrackList::~CTrackList() {
    delete fCatcher;
}

void CTrackList::ITrackList(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                            short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IDraggableArrayPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    fCatcher = NewCatcher();
    fCatcher->IArrayPaneCatcher(this);
    const OSType flavors[] = {kCellFlavor, kFilesFlavor, kFileURLFlavor};
    fCatcher->AcceptFlavors(flavors, 3);
    SetDefaults(0, kRowHeight);
}

CArrayPaneCatcher* CTrackList::NewCatcher() {
    return new CArrayPaneCatcher;
}

// In a modal dialog the menu bar is off; the list brings back the Edit menu
// for as long as it has the keyboard, so that its commands reach the list.
bool CTrackList::BecomeGopher(bool becoming) {
    if (!CDraggableArrayPane::BecomeGopher(becoming)) return false;
    CWindow* window = GetWindow();
    if (!gBartender || !window || !window->IsActive()) return true;
    if (becoming)
        gBartender->EnableMenu(kEditMenu);
    else
        gBartender->DisableMenu(kEditMenu);
    return true;
}
