/*
 * Names a camcorder from its unit information, notes its television system, and probes one
 * particular model to see whether it still answers.
 */
#include "src/assets/dv/FWDV_Camera.h"

#include "src/foundation/core/LException.h"

namespace {

constexpr short kCameraStrings = 8117;
constexpr short kDefaultNameItem = 23;
// The one model known to stop answering while it still sits on the bus.
constexpr const char* kProbedModel = "Canon MV600i";
constexpr UInt64 kConfigROM = 0xFFFFF0000400ULL;

} // namespace

void FWDV_Camera::Initialize() {
    if (fUnit.unitSpecID != kAVCUnitSpecID) LException::Throw(-50);
    if (!IsAlive()) LException::Throw(-50);
    fName = TCFString(kCameraStrings, kDefaultNameItem);
    if (!fUnit.productName.empty()) {
        // Vendor "Canon" and product "MV600i" give "Canon MV600i", the form IsAlive compares with;
        // changing the joining would turn the probe off.
        std::string name = fUnit.vendorName.empty() ? fUnit.productName : fUnit.vendorName + " " + fUnit.productName;
        fName = TCFString(name.c_str(), kCFStringEncodingUTF8);
    }
    fPAL = fUnit.inputStandard == 1;
}

bool FWDV_Camera::IsAlive() {
    if (fName != TCFString(kProbedModel)) return true;
    if (fBusy) return true;
    FWStatus status = 0;
    std::unique_ptr<FWUnit> unit = FWOpenUnit(fUnit.deviceID, &status);
    // Exclusive access means that someone else holds the unit, so it is still there.
    if (status == kFWExclusiveAccess) return true;
    if (!unit) return false;
    UInt32 quadlet = 0;
    return unit->ReadQuadlet(kConfigROM, &quadlet) == 0;
}
