#include "discovery/DNSSD.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>
#include <avahi-common/strlst.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <pwd.h>
#include <unistd.h>

// ---- the one daemon connection

namespace {

struct Connection {
    AvahiSimplePoll* poll = nullptr;
    AvahiClient* client = nullptr;
    bool running = false;
    bool reconnect = false;
    std::vector<DNSSDPublication::Impl*> publications;
    std::vector<DNSSDBrowser::Impl*> browsers;
};

Connection& Conn();
void ClientChanged(AvahiClient* client, AvahiClientState state, void*);

void Connect(Connection& conn) {
    int error = 0;
    // Without a daemon the client waits for one instead of failing.
    conn.client = avahi_client_new(avahi_simple_poll_get(conn.poll), AVAHI_CLIENT_NO_FAIL, ClientChanged, nullptr,
                                   &error);
}

Connection* sConn = nullptr;

// The client calls back from inside avahi_client_new already: the
// connection exists before it connects.
Connection& Conn() {
    if (!sConn) {
        sConn = new Connection;
        sConn->poll = avahi_simple_poll_new();
        Connect(*sConn);
    }
    return *sConn;
}

} // namespace

struct DNSSDPublication::Impl {
    std::string type;
    std::string name;
    uint16_t port = 0;
    std::vector<std::string> text;
    AvahiEntryGroup* group = nullptr;

    void Start(AvahiClient* client);
    void Stop() {
        if (group) avahi_entry_group_free(group);
        group = nullptr;
    }
    void Rename() {
        char* next = avahi_alternative_service_name(name.c_str());
        if (next) name = next;
        avahi_free(next);
    }
    static void GroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* info);
};

struct DNSSDBrowser::Impl {
    std::string type;
    Client* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    std::set<AvahiServiceResolver*> resolvers;
    // Each reported service with the interfaces it was seen on: a machine
    // reachable on two interfaces is one service to the user.
    std::map<std::string, std::set<AvahiIfIndex>> seen;
    std::set<std::string> reported;

    void Start(AvahiClient* avahi);
    // Forgets every service; tells the client when asked (the daemon left).
    void Stop(bool tell);
    static std::string Key(const char* name, const char* type, const char* domain) {
        return std::string(name) + '\n' + type + '\n' + domain;
    }
    static void Browsed(AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent, const char*,
                        const char*, const char*, AvahiLookupResultFlags, void*);
    static void Resolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent, const char*,
                         const char*, const char*, const char*, const AvahiAddress*, uint16_t, AvahiStringList*,
                         AvahiLookupResultFlags, void*);
};

namespace {

void ClientChanged(AvahiClient* client, AvahiClientState state, void*) {
    Connection& conn = Conn();
    conn.client = client;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        conn.running = true;
        for (auto* publication : conn.publications) publication->Start(client);
        for (auto* browser : conn.browsers) browser->Start(client);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host's own name changes: publish again once it runs.
        conn.running = false;
        for (auto* publication : conn.publications) publication->Stop();
        break;
    case AVAHI_CLIENT_FAILURE:
        conn.running = false;
        for (auto* publication : conn.publications) publication->Stop();
        for (auto* browser : conn.browsers) browser->Stop(true);
        conn.reconnect = true;
        break;
    case AVAHI_CLIENT_CONNECTING:
        conn.running = false;
        break;
    }
}

} // namespace

void DNSSDPump() {
    Connection& conn = Conn();
    if (conn.reconnect) {
        conn.reconnect = false;
        if (conn.client) avahi_client_free(conn.client);
        conn.client = nullptr;
        Connect(conn);
    }
    for (int round = 0; round < 16; ++round)
        if (avahi_simple_poll_iterate(conn.poll, 0) != 0) break;
}

bool DNSSDIsRunning() { return Conn().running; }

// ---- publishing

void DNSSDPublication::Impl::Start(AvahiClient* client) {
    if (!client) return;
    if (!group) group = avahi_entry_group_new(client, GroupChanged, this);
    if (!group) return;
    AvahiStringList* list = nullptr;
    for (const std::string& each : text) list = avahi_string_list_add(list, each.c_str());
    list = avahi_string_list_reverse(list);
    for (int tries = 0; tries < 20; ++tries) {
        int result = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                          AvahiPublishFlags(0), name.c_str(), type.c_str(), nullptr,
                                                          nullptr, port, list);
        if (result == AVAHI_ERR_COLLISION) {
            Rename();
            continue;
        }
        if (result == 0) avahi_entry_group_commit(group);
        break;
    }
    avahi_string_list_free(list);
}

void DNSSDPublication::Impl::GroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* info) {
    auto* self = static_cast<Impl*>(info);
    if (state != AVAHI_ENTRY_GROUP_COLLISION || self->group != group) return;
    self->Rename();
    avahi_entry_group_reset(group);
    self->Start(avahi_entry_group_get_client(group));
}

DNSSDPublication::DNSSDPublication(const std::string& type, const std::string& name, uint16_t port,
                                   const std::vector<std::string>& text)
    : fImpl(std::make_unique<Impl>()) {
    fImpl->type = type;
    fImpl->name = name;
    fImpl->port = port;
    fImpl->text = text;
    Connection& conn = Conn();
    conn.publications.push_back(fImpl.get());
    if (conn.running) fImpl->Start(conn.client);
}

DNSSDPublication::~DNSSDPublication() {
    Connection& conn = Conn();
    conn.publications.erase(std::remove(conn.publications.begin(), conn.publications.end(), fImpl.get()),
                            conn.publications.end());
    fImpl->Stop();
}

std::string DNSSDPublication::GetName() const { return fImpl->name; }

// ---- browsing

void DNSSDBrowser::Impl::Start(AvahiClient* avahi) {
    if (browser || !avahi) return;
    browser = avahi_service_browser_new(avahi, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, type.c_str(), nullptr,
                                        AvahiLookupFlags(0), Browsed, this);
    if (!browser && client) client->BrowseError(avahi_client_errno(avahi));
}

void DNSSDBrowser::Impl::Stop(bool tell) {
    for (AvahiServiceResolver* resolver : resolvers) avahi_service_resolver_free(resolver);
    resolvers.clear();
    if (browser) avahi_service_browser_free(browser);
    browser = nullptr;
    std::set<std::string> gone;
    gone.swap(reported);
    seen.clear();
    if (!tell || !client) return;
    for (const std::string& key : gone) {
        DNSSDFoundService service;
        size_t first = key.find('\n'), second = key.find('\n', first + 1);
        service.name = key.substr(0, first);
        service.type = key.substr(first + 1, second - first - 1);
        service.domain = key.substr(second + 1);
        client->ServiceGone(service);
    }
}

void DNSSDBrowser::Impl::Browsed(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                                 AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                                 AvahiLookupResultFlags, void* info) {
    auto* self = static_cast<Impl*>(info);
    switch (event) {
    case AVAHI_BROWSER_NEW: {
        AvahiServiceResolver* resolver =
            avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface, protocol, name, type,
                                       domain, AVAHI_PROTO_INET, AvahiLookupFlags(0), Resolved, self);
        if (resolver)
            self->resolvers.insert(resolver);
        else if (self->client)
            self->client->BrowseError(avahi_client_errno(avahi_service_browser_get_client(browser)));
        return;
    }
    case AVAHI_BROWSER_REMOVE: {
        const std::string key = Key(name, type, domain);
        auto found = self->seen.find(key);
        if (found == self->seen.end()) return;
        found->second.erase(interface);
        if (!found->second.empty()) return;
        self->seen.erase(found);
        if (!self->reported.erase(key) || !self->client) return;
        DNSSDFoundService service;
        service.name = name;
        service.type = type;
        service.domain = domain;
        self->client->ServiceGone(service);
        return;
    }
    case AVAHI_BROWSER_FAILURE:
        if (self->client) self->client->BrowseError(avahi_client_errno(avahi_service_browser_get_client(browser)));
        return;
    default:
        return;
    }
}

void DNSSDBrowser::Impl::Resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol,
                                  AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                  const char*, const AvahiAddress* address, uint16_t port, AvahiStringList* text,
                                  AvahiLookupResultFlags, void* info) {
    auto* self = static_cast<Impl*>(info);
    self->resolvers.erase(resolver);
    const int error = avahi_client_errno(avahi_service_resolver_get_client(resolver));
    avahi_service_resolver_free(resolver);
    if (event != AVAHI_RESOLVER_FOUND || !address || address->proto != AVAHI_PROTO_INET) {
        if (self->client) self->client->BrowseError(error ? error : AVAHI_ERR_FAILURE);
        return;
    }
    const std::string key = Key(name, type, domain);
    self->seen[key].insert(interface);
    if (!self->reported.insert(key).second || !self->client) return;
    DNSSDFoundService service;
    service.name = name;
    service.type = type;
    service.domain = domain;
    service.address.sin_family = AF_INET;
    service.address.sin_port = htons(port);
    service.address.sin_addr.s_addr = address->data.ipv4.address;
    for (AvahiStringList* each = text; each; each = avahi_string_list_get_next(each))
        service.text.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(each)),
                                  avahi_string_list_get_size(each));
    self->client->ServiceFound(service);
}

DNSSDBrowser::DNSSDBrowser(const std::string& type, Client* client) : fImpl(std::make_unique<Impl>()) {
    fImpl->type = type;
    fImpl->client = client;
    Connection& conn = Conn();
    conn.browsers.push_back(fImpl.get());
    if (conn.running) fImpl->Start(conn.client);
}

DNSSDBrowser::~DNSSDBrowser() {
    Connection& conn = Conn();
    conn.browsers.erase(std::remove(conn.browsers.begin(), conn.browsers.end(), fImpl.get()), conn.browsers.end());
    fImpl->Stop(false);
}

// ---- the machine's name

std::string DNSSDMachineName() {
    std::ifstream info("/etc/machine-info");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("PRETTY_HOSTNAME=", 0) != 0) continue;
        std::string value = line.substr(16);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (!value.empty()) return value;
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return std::string();
    return host;
}

std::string DNSSDUserName() {
    if (const passwd* entry = getpwuid(getuid())) {
        std::string full = entry->pw_gecos ? entry->pw_gecos : "";
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (entry->pw_name) return entry->pw_name;
    }
    return std::string();
}
