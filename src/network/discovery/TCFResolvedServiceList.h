// The services of one type that other machines publish, kept in the order
// they were found and resolved; its client hears of every addition and
// removal and may keep a service out of the list. Browsing runs for the
// list's lifetime; callbacks come from DNSSDPump on the main thread.
#pragma once

#include "discovery/DNSSD.h"
#include "src/network/discovery/TCFResolvedServiceCache.h"

#include <memory>
#include <vector>

class TCFResolvedServiceList : public DNSSDBrowser::Client {
public:
    class Callback {
    public:
        virtual ~Callback() = default;
        virtual void AddService(const TCFResolvedServiceCache&, int) {}
        // Told while the record is still in the list.
        virtual void RemoveService(const TCFResolvedServiceCache&, int) {}
        virtual void ReportError(int) {}
        virtual bool Filter(const TCFResolvedServiceCache&) { return true; }
    };

    static constexpr char kLocalDomain[] = "local.";

    TCFResolvedServiceList(const TCFString& type, Callback* client);
    ~TCFResolvedServiceList() override;

    int GetCount() const { return int(fServices.size()); }
    const TCFResolvedServiceCache& GetService(int index) const { return fServices[size_t(index)]; }

    // The browser's reports, also for tests.
    void AddService(const TCFResolvedServiceCache& service);
    void RemoveService(const TCFResolvedServiceCache& service);

private:
    void ServiceFound(const DNSSDFoundService& service) override;
    void ServiceGone(const DNSSDFoundService& service) override;
    void BrowseError(int code) override;

    std::vector<TCFResolvedServiceCache> fServices;
    Callback* fClient;
    std::unique_ptr<DNSSDBrowser> fBrowser;
};
