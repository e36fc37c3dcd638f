/*
 * Keeps a list of found services in step with a DNS-SD browser. ServiceFound and ServiceGone
 * convert the browser's report with Record and hand it to AddService or RemoveService, which
 * change the list and tell the client. Exceptions on the way become error codes for the client.
 */
#include "src/network/discovery/TCFResolvedServiceList.h"

#include "src/foundation/core/LException.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/USizzlevoireText.h"

namespace {

// A text record as the program's item list; strings that no item list can
// carry (too long, or not "name=value") are left out.
TCFString ProtocolInfo(const std::vector<std::string>& text) {
    CDNSSDParser list;
    for (const std::string& each : text) {
        TCFString item = USizzlevoireText::FromUTF8(each);
        if (item.Length() == 0 || item.Length() > CDNSSDParser::kLongestItem) continue;
        // A string without "=" becomes a tuple with no name, which Format then leaves out.
        list.Append(CDNSSDParser::Tuple(item));
    }
    try {
        return list.Format();
    } catch (const LException&) {
        // A list too long as a whole loses all its items, but the service is still recorded.
        return TCFString();
    }
}

TCFResolvedServiceCache Record(const DNSSDFoundService& service) {
    return TCFResolvedServiceCache(USizzlevoireText::FromUTF8(service.name), USizzlevoireText::FromUTF8(service.type),
                                   USizzlevoireText::FromUTF8(service.domain),
                                   LXSocketAddress(reinterpret_cast<const sockaddr*>(&service.address),
                                                   sizeof service.address),
                                   ProtocolInfo(service.text));
}

} // namespace

// fBrowser is declared last, so the list and the client pointer are ready before the browser is
// given this object.
TCFResolvedServiceList::TCFResolvedServiceList(const TCFString& type, Callback* client)
    : fClient(client), fBrowser(std::make_unique<DNSSDBrowser>(USizzlevoireText::ToUTF8(type), this)) {}

// The browser reports to this object, so it goes first, while the list still exists.
TCFResolvedServiceList::~TCFResolvedServiceList() { fBrowser.reset(); }

void TCFResolvedServiceList::AddService(const TCFResolvedServiceCache& service) {
    if (fClient && !fClient->Filter(service)) return;
    // Duplicates are not checked for: a service found twice stands in the list twice, and each
    // removal takes out the first match.
    fServices.push_back(service);
    if (fClient) fClient->AddService(fServices.back(), int(fServices.size()) - 1);
}

void TCFResolvedServiceList::RemoveService(const TCFResolvedServiceCache& service) {
    for (size_t index = 0; index < fServices.size(); ++index) {
        if (!fServices[index].SameService(service)) continue;
        if (fClient) fClient->RemoveService(fServices[index], int(index));
        // Later entries move down by one: after index 1 of three is removed, the former index 2 is
        // index 1.
        fServices.erase(fServices.begin() + long(index));
        return;
    }
    // A service that Filter kept out also ends here when it goes, as it was never in the list.
    if (fClient) fClient->ReportError(-1);
}

void TCFResolvedServiceList::ServiceFound(const DNSSDFoundService& service) {
    try {
        AddService(Record(service));
    } catch (const LException& e) {
        BrowseError(e.GetErrorCode());
    } catch (...) {
        BrowseError(-50);
    }
}

void TCFResolvedServiceList::ServiceGone(const DNSSDFoundService& service) {
    try {
        RemoveService(Record(service));
    } catch (const LException& e) {
        BrowseError(e.GetErrorCode());
    } catch (...) {
        BrowseError(-50);
    }
}

void TCFResolvedServiceList::BrowseError(int code) {
    if (fClient) fClient->ReportError(code);
}
