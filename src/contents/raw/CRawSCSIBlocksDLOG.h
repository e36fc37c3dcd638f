// The dialog in which the user says which blocks of a device a device copy
// takes: how many (in blocks or megabytes, by the units pop-up) from which
// first block, with the device's block size, capacity and block count shown.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/recording/devices/DeviceTypes.h"

class CControl;
class CIntegerText;

class CRawSCSIBlocksDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1031;
    enum : long {
        kFirstLabelItem = 3,
        kLastLabelItem = 7,
        kCapacityItem = 8,
        kBlockSizeItem = 9,
        kBlockCountItem = 10,
        kCountItem = 11,
        kFirstBlockItem = 12,
        kUnitsItem = 13,
    };
    enum : short { kBlocksUnit = 1, kMegabytesUnit = 2 };
    static constexpr long kOKCommand = 100;
    static constexpr long kAlignRight = 40;

    // The application owns it; -108 ('nilP') when an item is missing.
    void IRawSCSIBlocksDLOG();
    // True when confirmed: count (0 meaning the whole device) and start then
    // hold the range, the count limited to what follows the start.
    virtual bool DoRawSCSIBlocksDLOG(tDeviceInfo* info, unsigned long* count, unsigned long* start);

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

private:
    long ToBlocks(long megabytes) const;

    tDeviceInfo fDevice;
    CControl* fUnits = nullptr;
    CIntegerText* fCount = nullptr;
    CIntegerText* fFirstBlock = nullptr;
    bool fInBlocks = true;
    unsigned long fOpeningBlocks = 0;
    unsigned long fOpeningMB = 0;
};
