// The address of one recorder of another machine: the server's socket
// address, the recorder's number there (0 when the user typed the address),
// the name the user sees and the server machine's name, which also names
// the password kept for it.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/threads/LXSocketAddress.h"

class CSizzlevoireAddress {
public:
    CSizzlevoireAddress() = default;
    CSizzlevoireAddress(const LXSocketAddress& server, UInt32 recorder, const TCFString& fullName,
                        const TCFString& machineName)
        : fServer(server), fRecorder(recorder), fFullName(fullName), fMachineName(machineName) {}

    const LXSocketAddress& GetSocketAddress() const { return fServer; }
    UInt32 GetRecorderNumber() const { return fRecorder; }
    const TCFString& GetFullName() const { return fFullName; }
    const TCFString& GetMachineName() const { return fMachineName; }
    // The same server (socket addresses of at most 16 bytes, byte for byte)
    // and the same recorder number.
    bool SameRecorder(const CSizzlevoireAddress& other) const {
        return fServer.Length() <= 16 && fServer == other.fServer && fRecorder == other.fRecorder;
    }

private:
    LXSocketAddress fServer = LXSocketAddress::sInvalid;
    UInt32 fRecorder = 0;
    TCFString fFullName;
    TCFString fMachineName;
};
