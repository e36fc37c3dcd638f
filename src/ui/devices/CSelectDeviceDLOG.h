// The dialog in which the user picks a device from a device provider's
// list: the list stays current while the dialog is open, a rescan asks the
// buses again, and only a ready device that is not in use can be chosen.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/recording/devices/DeviceTypes.h"

class CDeviceProvider;
class CDeviceTable;
class CStaticTextControl;

class CSelectDeviceDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 9000;
    enum : long { kFrameItem = 3, kPromptItem = 5, kStatusItem = 6 };
    enum : long { kSelectCommand = 100, kCancelCommand = 101, kRescanCommand = 11000 };
    static constexpr short kStatusFont = 1, kStatusSize = 9;
    static constexpr unsigned long kRescanTicks = 20;

    CSelectDeviceDLOG() = default;
    ~CSelectDeviceDLOG() override;

    // The whole dialog over the buses' devices; the chosen device goes to
    // device. Cancelled, it throws the silent code 1.
    static void DoSelectDeviceRef(DeviceRef& device, unsigned char preferGiven, unsigned char checkBusy,
                                  unsigned char* title);

    // A nonempty title replaces the window's. Missing items 3 or 5 fail
    // with the Resource Manager's error.
    void ISelectDeviceDLOG(CDirectorOwner* owner, unsigned char* title, short dialogId = kDialogID);
    // True when the user selected a device, which device then holds.
    virtual bool DoSelectDeviceDLOG(CDeviceProvider* provider, DeviceRef& device, unsigned char preferGiven);
    virtual void UpdateProvider(CDeviceProvider* provider);
    virtual void UpdateButtons();
    virtual void DoRescan();
    virtual bool CanDoOK();
    virtual bool ItemIsOK(long index);
    virtual void GetSelectedDeviceRef(DeviceRef& device);
    virtual void FindBestSelection(DeviceRef device, unsigned char preferGiven);

    void DoCommand(long command) override;
    void Dawdle(long* sleep) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    CDeviceTable* GetTable() const { return fTable; }
    CStaticTextControl* GetStatus() const { return fStatus; }

private:
    void EnableButtons(bool enable);
    void ShowStatus(const unsigned char* text);

    CDeviceProvider* fProvider = nullptr;
    CDeviceTable* fTable = nullptr;
    CStaticTextControl* fPrompt = nullptr;
    CStaticTextControl* fStatus = nullptr;
};
