// One service this program publishes on the local network for as long as
// the object lives: its type, name, port and text record (an encoded item
// list; an empty one publishes no text record).
#pragma once

#include "discovery/DNSSD.h"
#include "src/foundation/text/TCFString.h"

#include <memory>

class TCFNetService {
public:
    TCFNetService(const TCFString& type, const TCFString& name, int port, const TCFString& protocolInfo);
    ~TCFNetService();
    TCFNetService(const TCFNetService&) = delete;
    TCFNetService& operator=(const TCFNetService&) = delete;

    // The name as published (the daemon renames a name taken elsewhere).
    TCFString GetServiceName() const;

private:
    std::unique_ptr<DNSSDPublication> fPublication;
};
