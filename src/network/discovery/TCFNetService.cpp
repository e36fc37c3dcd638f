/*
 * Publishes one service over DNS-SD through a DNSSDPublication that the constructor makes and the
 * object owns.
 */
#include "src/network/discovery/TCFNetService.h"

#include "src/foundation/core/LException.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/USizzlevoireText.h"

TCFNetService::TCFNetService(const TCFString& type, const TCFString& name, int port, const TCFString& protocolInfo) {
    // Port 0 is accepted; an empty name or a port outside 0 to 65535 throws before anything is
    // published.
    if (port < 0 || port > 65535 || name.IsEmpty()) LException::Throw(-50);
    std::vector<std::string> text;
    CDNSSDParser list(protocolInfo);
    // The encoded list is taken apart into one "name=value" string for each item.
    for (long index = 0; index < list.GetCount(); ++index)
        text.push_back(USizzlevoireText::ToUTF8(list.GetTuple(index).Format()));
    fPublication = std::make_unique<DNSSDPublication>(USizzlevoireText::ToUTF8(type), USizzlevoireText::ToUTF8(name),
                                                      uint16_t(port), text);
}

TCFNetService::~TCFNetService() = default;

TCFString TCFNetService::GetServiceName() const { return USizzlevoireText::FromUTF8(fPublication->GetName()); }
