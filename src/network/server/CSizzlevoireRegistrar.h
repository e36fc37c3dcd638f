// Publishes one service on the local network for every local recorder and
// withdraws it when the recorder goes; and turns a found or typed service
// into the address of a remote recorder.
#pragma once

#include "base/MacTypes.h"
#include "src/network/client/CSizzlevoireAddress.h"
#include "src/network/discovery/TCFNetService.h"
#include "src/network/discovery/TCFResolvedServiceCache.h"

#include <memory>
#include <vector>

class CSizzlevoireRegistrar {
public:
    static constexpr char kServiceType[] = "_sizzlevoire._tcp.";
    // A DNS-SD instance name is one label of at most 63 bytes.
    static constexpr size_t kLongestServiceName = 63;

    explicit CSizzlevoireRegistrar(UInt16 port) : fPort(port) {}

    // Publishes services for new devices and withdraws those of vanished
    // ones; on the main thread, every pass of the event loop.
    void DetectLoop();
    bool IsLocalService(const TCFResolvedServiceCache& service) const;
    int GetPublishedCount() const { return int(fEntries.size()); }

    // "device @ machine (number)", the device part shortened to fit a label.
    static TCFString ServiceName(const std::string& device, const std::string& machine, UInt32 number);
    static CSizzlevoireAddress CacheToAddress(const TCFResolvedServiceCache& service);
    static CSizzlevoireAddress LiteralToAddress(const LXSocketAddress& server, const TCFString& name);

private:
    struct Entry {
        std::unique_ptr<TCFNetService> service;
        UInt32 device = 0;
        UInt32 generation = 0;
    };

    UInt16 fPort;
    std::vector<Entry> fEntries;
    UInt32 fGeneration = 0;
};
