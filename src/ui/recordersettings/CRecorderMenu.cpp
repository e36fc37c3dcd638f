/*
 * Builds a menu of local recorders, recorders published on the network and one item for an address
 * typed by hand, and turns a chosen item into a recorder object. The constructor fixes the order
 * of the items and notes the counts and positions from which later calls work out what an item
 * number means. Those numbers index live device and service lists, so creating or comparing a
 * recorder first checks that the menu is not stale. An item is tried as a network recorder, then
 * as the typed address, then as a local device.
 */
#include "src/ui/recordersettings/CRecorderMenu.h"

#include <memory>

#include "carbon/menus/Menus.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"
#include "src/network/server/CSizzlevoireHub.h"
#include "src/network/server/CSizzlevoireRegistrar.h"
#include "src/network/server/CSizzlevoireSupervisor.h"
#include "src/network/client/CSizzlevoireRecorder.h"
#include "src/foundation/threads/LXTimeStamp.h"

namespace {

constexpr short kFirstItemList = 8117;
constexpr short kFirstItem = 12;
constexpr short kMessagesList = 8101;
constexpr short kNoRecorderItem = 14;
constexpr short kOtherRemoteItem = 83;

void ThrowIfError(OSStatus status) {
    if (status != noErr)
        LException::Throw(status);
}

// Names may hold any character: the text is set after the item is made, so
// nothing in it is read as a menu metacharacter.
void AppendNamed(MenuRef menu, const TCFString& name, MenuItemAttributes attributes = 0) {
    MenuItemIndex item = 0;
    ThrowIfError(AppendMenuItemTextWithCFString(menu, TCFString(" ").StringRef(), attributes, 0, &item));
    ThrowIfError(SetMenuItemTextWithCFString(menu, item, name.StringRef()));
}

void AppendSeparator(MenuRef menu) {
    ThrowIfError(AppendMenuItemTextWithCFString(menu, TCFString("-").StringRef(), kMenuItemAttrSeparator, 0,
                                                nullptr));
}

DeviceRef CurrentDevice() { return gRecorder ? gRecorder->GetDeviceRef() : UDevices::SafeInvalidDeviceRef(); }

// Null both for a local recorder and for none at all, so code that needs a local one must test
// gRecorder too.
CSizzlevoireRecorder* CurrentRemote() { return dynamic_cast<CSizzlevoireRecorder*>(gRecorder); }

constexpr short kBadAddressItem = 79;
constexpr short kUnknownHostItem = 80;
constexpr SInt64 kLookUpMilliseconds = 5000;

} // namespace

// A menu passed in is emptied, filled and left to its owner; otherwise one is made here with a
// heading and a separator in front. LocalIndexOfItem depends on that difference. If currentItem is
// given, it receives the number of the current recorder's item, or 0 if none matches.
CRecorderMenu::CRecorderMenu(OpaqueMenuRef* menu, int* currentItem) {
    fLocalDevices = int(UDeviceList::NumDevices());
    if (menu) {
        fMenu = menu;
        fCallersMenu = true;
        while (CountMenuItems(fMenu) > 0)
            DeleteMenuItem(fMenu, CountMenuItems(fMenu));
    } else {
        ThrowIfError(CreateNewMenu(kMenuID, 0, &fMenu));
        SetMenuTitleWithCFString(fMenu, TCFString("Recorders").StringRef());
        AppendNamed(fMenu, TCFString(kFirstItemList, kFirstItem));
        AppendSeparator(fMenu);
    }
    if (currentItem)
        *currentItem = 0;

    const DeviceRef current = CurrentDevice();
    for (int index = 0; index < fLocalDevices; ++index) {
        const CDeviceInfo* device = UDeviceList::NthDevicePtr(index);
        Str255 name = {};
        device->Name(name);
        AppendNamed(fMenu, TCFString(name));
        // The first match wins, because later tests require the number still to be 0. The item
        // just appended is the last one, so the count is its number.
        if (currentItem && *currentItem == 0 && gRecorder && !CurrentRemote() &&
            UDevices::SameDevice(device->Device(), current))
            *currentItem = CountMenuItems(fMenu);
    }
    if (fLocalDevices > 0) AppendSeparator(fMenu);
    AppendNetworkItems(currentItem);
    // Without network items, the separator after the local devices goes again, as another follows
    // directly below. With no devices either, a disabled item says that there is no recorder. For
    // example, two devices in an own menu are items 3 and 4; separator 5 is removed and added
    // anew, and the typed address becomes item 6.
    if (fNetworkItems == 0) {
        if (fLocalDevices > 0)
            DeleteMenuItem(fMenu, CountMenuItems(fMenu));
        else
            AppendNamed(fMenu, TCFString(kMessagesList, kNoRecorderItem), kMenuItemAttrDisabled);
    }
    AppendSeparator(fMenu);
    TCFString other(kMessagesList, kOtherRemoteItem);
    AppendNamed(fMenu, other.IsEmpty() ? TCFString("Other Remote Recorder…") : other);
    fOtherItem = CountMenuItems(fMenu);
    // A remote recorder with number 0 that matched no published item is shown as the typed one.
    if (currentItem && *currentItem == 0 && CurrentRemote() && CurrentRemote()->GetRemoteAddress().GetRecorderNumber() == 0)
        *currentItem = fOtherItem;
}

// The recorders other machines publish, this program's own left out.
void CRecorderMenu::AppendNetworkItems(int* currentItem) {
    const CSizzlevoireHub& hub = CSizzlevoireHub::Get();
    const TCFResolvedServiceList* list = hub.GetBrowsedList();
    // Counts this program's own services too, as IsMenuStale compares it with the same full count.
    fServices = hub.CountBrowsedServices();
    fFirstNetworkItem = CountMenuItems(fMenu) + 1;
    fItemTable.clear();
    for (int index = 0; list && index < fServices; ++index) {
        const TCFResolvedServiceCache& service = list->GetService(index);
        if (hub.IsLocalService(service)) continue;
        const CSizzlevoireAddress address = CSizzlevoireRegistrar::CacheToAddress(service);
        AppendNamed(fMenu, address.GetFullName());
        // Skipped services make item positions and list indexes differ. With services 0, 1 and 2,
        // of which 1 is local, the table holds 0 and 2, so the second network item leads to
        // service 2.
        fItemTable.push_back(index);
        if (currentItem && *currentItem == 0 && CurrentRemote() && CurrentRemote()->GetRemoteAddress().SameRecorder(address))
            *currentItem = CountMenuItems(fMenu);
    }
    fNetworkItems = int(fItemTable.size());
}

// Gives the index in the browsed list, not the position in the menu, or -1 for an item outside the
// network part.
int CRecorderMenu::NetworkIndexOfItem(int item) const {
    const int network = item - fFirstNetworkItem;
    return network >= 0 && network < fNetworkItems ? fItemTable[size_t(network)] : -1;
}

int CRecorderMenu::GetNetworkItemCount() const { return fNetworkItems; }

CRecorderMenu::~CRecorderMenu() {
    if (!fCallersMenu && fMenu)
        ReleaseMenu(fMenu);
}

// A device or service that comes or goes can shift the indexes behind the items, so a changed
// count makes the whole menu unusable until it is built again.
bool CRecorderMenu::IsMenuStale() const {
    return UDeviceList::NumDevices() != fLocalDevices || CSizzlevoireHub::Get().CountBrowsedServices() != fServices;
}

int CRecorderMenu::LocalIndexOfItem(int item) const {
    // Item numbers start at 1, and an own menu has the heading and separator first. Item 4 is thus
    // device 1 in an own menu and device 3 in a caller's menu.
    const int index = item - (fCallersMenu ? 1 : 3);
    return index >= 0 && index < fLocalDevices ? index : -1;
}

bool CRecorderMenu::IsOtherItem(int item) const { return item == fOtherItem; }

// Returns a newly made recorder, or null when the menu is stale, the item stands for no recorder,
// the dialog is cancelled, the address is not found or the drive gives no ID. A caller must
// therefore expect null even for an enabled item.
CRecorder* CRecorderMenu::CreateRecorderForItem(int item) {
    if (IsMenuStale())
        return nullptr;
    const int network = NetworkIndexOfItem(item);
    if (network >= 0) {
        const CSizzlevoireHub& hub = CSizzlevoireHub::Get();
        const TCFResolvedServiceCache& service = hub.GetBrowsedList()->GetService(network);
        // The service is read from the list as it is now, so it is tested again for being this
        // program's own.
        if (hub.IsLocalService(service))
            return nullptr;
        const CSizzlevoireAddress address = CSizzlevoireRegistrar::CacheToAddress(service);
        return new CSizzlevoireRecorder(&address);
    }
    if (IsOtherItem(item))
        return SelectOtherRemoteRecorder();
    const int index = LocalIndexOfItem(item);
    if (index < 0)
        return nullptr;
    const CDeviceInfo* device = UDeviceList::NthDevicePtr(index);
    tDriveID id;
    if (!URecorder::GetDriveID(device->Device(), device->Identification(), id))
        return nullptr;
    return URecorder::CreateRecorder(device->Device(), id);
}

// Tries the kinds of item in the same order as CreateRecorderForItem, so both read an item number
// alike.
bool CRecorderMenu::IsThisTheCurrentRecorder(int item) const {
    if (!gRecorder || IsMenuStale())
        return false;
    const int network = NetworkIndexOfItem(item);
    if (network >= 0)
        return CurrentRemote() && CurrentRemote()->GetRemoteAddress().SameRecorder(CSizzlevoireRegistrar::CacheToAddress(
                                      CSizzlevoireHub::Get().GetBrowsedList()->GetService(network)));
    if (IsOtherItem(item))
        return CurrentRemote() && CurrentRemote()->GetRemoteAddress().GetRecorderNumber() == 0;
    const int index = LocalIndexOfItem(item);
    // A remote recorder is ruled out first, so that its device reference is not compared with
    // those of local devices.
    return index >= 0 && !CurrentRemote() &&
           UDevices::SameDevice(UDeviceList::NthDevicePtr(index)->Device(), CurrentDevice());
}

CSizzlevoireRecorder* CRecorderMenu::SelectOtherRemoteRecorder() {
    TCFString typed;
    if (!RunRemoteRecorderDialog(typed))
        return nullptr;
    return RecorderForTypedAddress(typed, true);
}

// A name or dotted address, with a port after a colon when the server does
// not listen on the usual one.
CSizzlevoireRecorder* CRecorderMenu::RecorderForTypedAddress(const TCFString& typed, bool tellUser) {
    LXSocketAddress address;
    address.GetHostByName(typed, true, LXTimeStamp::FromNowMilliseconds(kLookUpMilliseconds), true);
    if (address == LXSocketAddress::sBadInput || address.Family() != LXSocketAddress::kIPv4) {
        // Text that cannot be read as an address gets a different message from a host that was not
        // found.
        const short item = address == LXSocketAddress::sBadInput ? kBadAddressItem : kUnknownHostItem;
        TCFString text = TCFString(kMessagesList, item).PlugParams(typed);
        if (tellUser)
            ErrorAlert(-50, &text);
        return nullptr;
    }
    // Port 0 means that none was given, so the server's default port is put in and the address
    // kept.
    if (address.Port() == 0)
        address = LXSocketAddress(address.Address(), CSizzlevoireSupervisor::kDefaultPort);
    const CSizzlevoireAddress remote = CSizzlevoireRegistrar::LiteralToAddress(address, typed);
    return new CSizzlevoireRecorder(&remote);
}

// Returns true only after OK with some text entered; typed is left alone when the dialog is
// dismissed otherwise.
bool CRecorderMenu::RunRemoteRecorderDialog(TCFString& typed) {
    auto director = std::make_unique<CNibDialogDirector>();
    director->INibDialogDirector(TCFString("Kavor"), TCFString("Remote Recorder"), gApplication);
    // Attached as a sheet only if there is a window to carry it.
    if (gDesktop && gDesktop->GetTopWindow()) director->GetWindow()->SetSheetWindowParent(gDesktop->GetTopWindow());
    CNibDialog* dialog = director->GetNibDialog();
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->SetCancelHIButton('not!', 0);
    if (director->DoModalDialog(kOKCommand) != kOKCommand) return false;
    // The text is read while the director is still alive, since the dialog is obtained from it and
    // it is deleted on return.
    typed = dialog->FindHIViewByID('Radr', 0, true).GetEditText();
    return !typed.IsEmpty();
}
