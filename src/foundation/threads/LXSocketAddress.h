// An IPv4 socket address in the 16-byte BSD form (length, family, port and
// address in network order, 8 zero bytes), with name and reverse look-ups
// that run on a thread of their own, so that a slow name service never
// blocks beyond the caller's deadline.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "src/foundation/text/TCFString.h"

#include <optional>
#include <string>

struct sockaddr;

class LXSocketAddress {
public:
    static constexpr UInt8 kUnset = 0, kUnixDomain = 1, kIPv4 = 2;
    // No address: a name that did not resolve, a local address not to bind.
    static const LXSocketAddress sInvalid;
    // Text that is not a valid address.
    static const LXSocketAddress sBadInput;

    LXSocketAddress();
    LXSocketAddress(UInt32 hostOrderAddress, UInt16 port);
    // The first 16 bytes of a system address (fewer when length is shorter).
    LXSocketAddress(const sockaddr* address, unsigned length);

    bool operator==(const LXSocketAddress& other) const;
    bool operator!=(const LXSocketAddress& other) const { return !(*this == other); }

    UInt8 Length() const { return fBytes[0]; }
    UInt8 Family() const { return fBytes[1]; }
    UInt16 Port() const;
    UInt32 Address() const;
    // The system's form, for bind and connect.
    void ToSystem(struct sockaddr_in& out) const;

    TCFString GetSimpleName() const;
    // A host name or dotted address, "host:port" with port.
    void GetHostByName(const TCFString& text, bool withPort, const LXTimeStamp& deadline, bool noDialog);
    TCFString GetHostByAddr(bool withPort, const LXTimeStamp& deadline, bool noDialog) const;

    // A look-up's answer, copied out of the resolver.
    struct HostEntry {
        std::string name;
        UInt32 address = 0;
    };
    static std::optional<HostEntry> GetHostByCPlusPlus(bool byAddress, const LXTimeStamp& deadline,
                                                       const std::string& name, UInt32 address, bool noDialog);

private:
    UInt8 fBytes[16];
};
