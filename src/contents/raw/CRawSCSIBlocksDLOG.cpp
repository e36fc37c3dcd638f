#include "src/contents/raw/CRawSCSIBlocksDLOG.h"

#include "src/contents/raw/CDataRawDisk.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/devices/UDevices.h"

#include <string>

#include <algorithm>

namespace {

// The number fields hold 32-bit signed values.
long FieldLimit(unsigned long value) { return long(std::min<unsigned long>(value, 0x7FFFFFFFul)); }

} // namespace

void CRawSCSIBlocksDLOG::IRawSCSIBlocksDLOG() {
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, gApplication, false);
    }
    for (long item = kFirstLabelItem; item <= kLastLabelItem; ++item)
        if (auto* label = dynamic_cast<CStaticTextControl*>(FindViewByID(item))) label->SetAlignCmd(kAlignRight);
    fCount = FailNIL(dynamic_cast<CIntegerText*>(FindViewByID(kCountItem)));
    fFirstBlock = FailNIL(dynamic_cast<CIntegerText*>(FindViewByID(kFirstBlockItem)));
    fUnits = FailNIL(dynamic_cast<CControl*>(FindViewByID(kUnitsItem)));
    DependUpon(fUnits);
}

long CRawSCSIBlocksDLOG::ToBlocks(long megabytes) const {
    if (megabytes >= 0 && static_cast<unsigned long>(megabytes) == fOpeningMB) return long(fOpeningBlocks);
    try {
        return long(MBToBlocks(static_cast<unsigned long>(std::max(megabytes, 0L)), fDevice.blockSize));
    } catch (const LException&) {
        // More blocks than a count holds: the whole device.
        return long(fDevice.blockCount);
    }
}

bool CRawSCSIBlocksDLOG::DoRawSCSIBlocksDLOG(tDeviceInfo* info, unsigned long* count, unsigned long* start) {
    fDevice = *info;
    fInBlocks = true;
    const TCFString name(fDevice.displayName);
    Str255 bus;
    UDevices::MakeIDString(fDevice.reference, bus, 1);
    if (fWindow) fWindow->SetTitle(fWindow->GetTitle().PlugParams(name, TCFString(bus)));
    fOpeningBlocks = *count ? *count : fDevice.blockCount;
    fOpeningMB = BlocksToMB(fOpeningBlocks, fDevice.blockSize);
    fCount->SpecifyRange(0, FieldLimit(fDevice.blockCount));
    fCount->SetIntValue(FieldLimit(fOpeningBlocks));
    fFirstBlock->SpecifyRange(0, FieldLimit(fDevice.blockCount));
    fFirstBlock->SetIntValue(FieldLimit(*start));
    fUnits->SetValue(kBlocksUnit);
    auto show = [this](long item, const TCFString& text) {
        if (auto* pane = dynamic_cast<CStaticTextControl*>(FindViewByID(item))) pane->SetTitle(text);
    };
    show(kBlockSizeItem, TCFString(std::to_string(fDevice.blockSize).c_str()));
    show(kCapacityItem, BytesToMBString(Int64(SInt64(UInt64(fDevice.blockCount) * fDevice.blockSize)), 1));
    show(kBlockCountItem, TCFString(std::to_string(fDevice.blockCount).c_str()));

    if (DoModalDialog(kOKCommand) != kOKCommand) return false;

    long value = fCount->GetIntValue();
    if (fUnits->GetValue() == kMegabytesUnit) value = ToBlocks(value);
    unsigned long blocks = static_cast<unsigned long>(std::max(value, 0L));
    const unsigned long first = static_cast<unsigned long>(std::max(fFirstBlock->GetIntValue(), 0L));
    if (blocks == 0) blocks = fDevice.blockCount;
    const unsigned long room = first <= fDevice.blockCount ? fDevice.blockCount - first : 0;
    *count = std::min(blocks, room);
    *start = first;
    return true;
}

void CRawSCSIBlocksDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fUnits && (reason == CStdPopupControl::kItemChanged || reason == CControl::kValueChanged)) {
        const bool toBlocks = fUnits->GetValue() == kBlocksUnit;
        if (toBlocks != fInBlocks) {
            const long value = fCount->GetIntValue();
            unsigned long converted = toBlocks ? static_cast<unsigned long>(ToBlocks(value))
                                               : BlocksToMB(static_cast<unsigned long>(std::max(value, 0L)),
                                                            fDevice.blockSize);
            converted = std::min<unsigned long>(converted, fDevice.blockCount);
            fCount->SetIntValue(FieldLimit(converted));
            fCount->BecomeGopher(true);
            fCount->SelectAll(true);
            fInBlocks = toBlocks;
        }
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}
