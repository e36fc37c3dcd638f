// The menu from which the user picks the recorder to write with, and the
// recorder made for a chosen item. It lists the local recorders (an own menu
// first offers the recorder settings), then those other machines publish,
// and last an item that asks for a recorder by its address. A menu describes the devices as they
// were when it was built: once one comes or goes it is stale, and then it
// makes no recorder and calls no item current.
#pragma once

#include "base/MacTypes.h"

#include <vector>

class CRecorder;
class CSizzlevoireRecorder;
class TCFString;
struct OpaqueMenuRef;

class CRecorderMenu {
public:
    // An own menu starts with its own first item and a separator.
    static constexpr short kMenuID = 28821;

    // Fills menu (emptied first), or a menu of its own when menu is null;
    // currentItem, when given, receives the current recorder's item (0 when
    // none is listed).
    CRecorderMenu(OpaqueMenuRef* menu, int* currentItem);
    virtual ~CRecorderMenu();
    CRecorderMenu(const CRecorderMenu&) = delete;
    CRecorderMenu& operator=(const CRecorderMenu&) = delete;

    OpaqueMenuRef* GetMenu() const { return fMenu; }
    int GetLocalDeviceCount() const { return fLocalDevices; }
    int GetNetworkItemCount() const;
    // The browsed-list index of a network item; -1 for any other item.
    int NetworkIndexOfItem(int item) const;

    bool IsMenuStale() const;
    // A new recorder owned by the caller, or null.
    CRecorder* CreateRecorderForItem(int item);
    bool IsThisTheCurrentRecorder(int item) const;
    // Asks for a server's address; null when the user cancels or the
    // address is unusable (the user is told).
    CSizzlevoireRecorder* SelectOtherRemoteRecorder();
    static CSizzlevoireRecorder* RecorderForTypedAddress(const TCFString& typed, bool tellUser);
    // The "Remote Recorder" window; false unless the user chose OK.
    static bool RunRemoteRecorderDialog(TCFString& typed);

private:
    // The local device index of an item; -1 for the first item, separators
    // and the placeholder.
    int LocalIndexOfItem(int item) const;

    void AppendNetworkItems(int* currentItem);
    bool IsOtherItem(int item) const;

    int fLocalDevices = 0;
    int fNetworkItems = 0;
    int fServices = 0;
    // For each network item in menu order, its service's index in the
    // browsed list.
    std::vector<int> fItemTable;
    // Item numbers of the first network item and of the typed-address item.
    int fFirstNetworkItem = 0;
    int fOtherItem = 0;
    OpaqueMenuRef* fMenu = nullptr;
    bool fCallersMenu = false;
};
