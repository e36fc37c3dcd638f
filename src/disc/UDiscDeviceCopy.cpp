// What a device copy holds: its raw-disk content and its source drive.
#include "src/disc/UDisc.h"

#include "base/MacErrors.h"
#include "src/contents/raw/CDataRawDisk.h"
#include "src/disc/kinds/CCDROMSCSICopyDisc.h"
#include "src/disc/CDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

namespace {

constexpr short kDeviceCopyDiscType = 11;

} // namespace

// Throws kNilObjectErr for a null disc, and paramErr when the disc type differs or its data track
// is not a CDataRawDisk, so a caller that gets a result can use it unchecked.
CDataRawDisk* UDisc::GetSCSIData(CDisc* disc) {
    if (!disc) LException::Throw(kNilObjectErr);
    CDataRawDisk* data = nullptr;
    if (disc->GetDiscType() == kDeviceCopyDiscType) data = dynamic_cast<CDataRawDisk*>(disc->GetDataTrackData());
    if (!data) LException::Throw(paramErr);
    return data;
}

// A null disc or one of another class fails the cast and yields a default TDriver instead of an
// exception.
TDriver UDisc::GetDriver(CDisc* disc) {
    auto* copy = dynamic_cast<CCDROMSCSICopyDisc*>(disc);
    return copy ? copy->GetDriver() : TDriver();
}
