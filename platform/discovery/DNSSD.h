// Services of the local network over the Avahi daemon: publishing one
// service, and browsing for the services of one type with each found one
// resolved (its address, port and text record) before it is reported. One
// daemon connection serves the whole process; nothing happens between two
// calls of DNSSDPump, which runs every due callback on the calling thread.
// Publications and browsers are used from that same thread only.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DNSSDFoundService {
    std::string name;
    std::string type;
    std::string domain;
    // The IPv4 socket address the service resolved to, port included.
    sockaddr_in address{};
    // The text record's strings in order ("key=value").
    std::vector<std::string> text;
};

// Runs the callbacks that are due; never waits.
void DNSSDPump();
// Whether the daemon is connected and running.
bool DNSSDIsRunning();

class DNSSDPublication {
public:
    // The domain is the daemon's default (local.). A name taken by another
    // machine is replaced by the daemon's next alternative.
    DNSSDPublication(const std::string& type, const std::string& name, uint16_t port,
                     const std::vector<std::string>& text);
    ~DNSSDPublication();
    DNSSDPublication(const DNSSDPublication&) = delete;
    DNSSDPublication& operator=(const DNSSDPublication&) = delete;

    // The name as published (after any collision).
    std::string GetName() const;

    struct Impl;

private:
    std::unique_ptr<Impl> fImpl;
};

class DNSSDBrowser {
public:
    class Client {
    public:
        virtual ~Client() = default;
        virtual void ServiceFound(const DNSSDFoundService& service) = 0;
        // Only name, type and domain are set.
        virtual void ServiceGone(const DNSSDFoundService& service) = 0;
        virtual void BrowseError(int code) = 0;
    };

    // Browses the "local" domain for IPv4 services of the type.
    DNSSDBrowser(const std::string& type, Client* client);
    ~DNSSDBrowser();
    DNSSDBrowser(const DNSSDBrowser&) = delete;
    DNSSDBrowser& operator=(const DNSSDBrowser&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> fImpl;
};

// The machine's name as its user knows it: the pretty host name the
// desktop set, else the host name. UTF-8.
std::string DNSSDMachineName();
// The login user's full name, else the login name. UTF-8.
std::string DNSSDUserName();
