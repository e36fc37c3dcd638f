// One service found on the local network: its first IPv4 socket address,
// its name, type and text record (an encoded item list).
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/foundation/threads/LXSocketAddress.h"

class TCFResolvedServiceCache {
public:
    TCFResolvedServiceCache(const TCFString& name, const TCFString& type, const TCFString& domain,
                            const LXSocketAddress& address, const TCFString& protocolInfo)
        : fName(name), fType(type), fDomain(domain), fAddress(address), fProtocolInfo(protocolInfo) {}

    const TCFString& GetServiceName() const { return fName; }
    const TCFString& GetServiceType() const { return fType; }
    const TCFString& GetDomain() const { return fDomain; }
    const LXSocketAddress& GetAddress() const { return fAddress; }
    const TCFString& GetProtocolInfo() const { return fProtocolInfo; }
    // The same service: name, type and domain.
    bool SameService(const TCFResolvedServiceCache& other) const {
        return fName == other.fName && fType == other.fType && fDomain == other.fDomain;
    }

private:
    TCFString fName;
    TCFString fType;
    TCFString fDomain;
    LXSocketAddress fAddress;
    TCFString fProtocolInfo;
};
