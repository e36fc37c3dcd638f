// One camcorder unit on FireWire: its identity, its display name and
// television system, and whether it still answers.
#pragma once

#include "firewire/FireWireDV.h"
#include "src/foundation/text/TCFString.h"

class FWDV_Camera {
public:
    explicit FWDV_Camera(const FWUnitInfo& unit) : fUnit(unit) {}

    // The name and the system; throws -50 for a unit that does not answer.
    void Initialize();
    void Dispose() {}
    void SetIsBusy(bool busy) { fBusy = busy; }
    bool IsBusy() const { return fBusy; }
    bool IsAlive();
    TCFString GetName() const { return fName; }
    bool IsPAL() const { return fPAL; }
    UInt32 GetIdentity() const { return fUnit.deviceID; }

private:
    FWUnitInfo fUnit;
    TCFString fName;
    bool fPAL = false;
    bool fBusy = false;
};
