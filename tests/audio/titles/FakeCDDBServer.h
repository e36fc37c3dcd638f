// A CDDB server on the loopback run by the test, and the table of contents
// of an audio CD of tracks of 15000 sectors each.
#pragma once

#include "base/Endian.h"
#include "src/audio/CTOC.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cddbtest {

// A CDDB server on the loopback: each request gets the reply its handler
// gives (an empty reply leaves the connection open until the test ends).
class FakeCDDBServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;

    // Port 0 in the zeroed address lets the system pick a free port, and getsockname reads back
    // which one it was. Listening starts before the constructor returns, so a client may connect
    // at once.
    explicit FakeCDDBServer(Handler handler) : fHandler(std::move(handler)) {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &size);
        fPort = ntohs(address.sin_port);
        listen(fListener, 8);
        // Started last, in the constructor's body, because Serve uses members declared after
        // fThread, which are all constructed by now.
        fThread = std::thread([this] { Serve(); });
    }
    ~FakeCDDBServer() {
        // The shutdown makes the accept that Serve is blocked in fail, which ends its loop;
        // without it the join could wait forever. The held connections are closed after the join,
        // when nobody adds to fOpen any more.
        shutdown(fListener, SHUT_RDWR);
        close(fListener);
        fThread.join();
        for (int fd : fOpen)
            close(fd);
    }
    int Port() const { return fPort; }
    // Returns a copy taken under the lock, since the server thread may append while the test
    // looks.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(fMutex);
        return fRequests;
    }

private:
    // Runs on fThread and handles one connection at a time, with one request on each, until accept
    // fails.
    void Serve() {
        for (;;) {
            int fd = accept(fListener, nullptr, nullptr);
            if (fd < 0) return;
            std::string request;
            char buffer[4096];
            // A request may arrive in pieces, so reading goes on until the blank line that ends
            // the headers, or until the client closes.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            size_t head = request.find("\r\n\r\n");
            size_t length = request.find("Content-Length: ");
            if (head != std::string::npos && length != std::string::npos) {
                // The 4 skips the blank line's bytes and the 16 is the length of "Content-Length:
                // ". With the blank line at offset 100 and a length of 20, the request is whole at
                // 124 bytes.
                size_t want = head + 4 + size_t(atol(request.c_str() + length + 16));
                while (request.size() < want) {
                    ssize_t n = read(fd, buffer, sizeof buffer);
                    if (n <= 0) break;
                    request.append(buffer, size_t(n));
                }
            }
            {
                // Recorded before any reply is sent, so a client that has its answer finds its
                // request already in Requests.
                std::lock_guard<std::mutex> lock(fMutex);
                fRequests.push_back(request);
            }
            std::string body = fHandler(request);
            if (body.empty()) {
                // The client is left waiting for a reply; the descriptor is kept so that the
                // destructor can close it.
                fOpen.push_back(fd);
                continue;
            }
            std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
            (void)!write(fd, reply.data(), reply.size());
            // The reply carries no length, so the close is what tells the client that the body is
            // over.
            close(fd);
        }
    }

    Handler fHandler;
    int fListener = -1;
    int fPort = 0;
    std::thread fThread;
    std::mutex fMutex;
    std::vector<std::string> fRequests;
    std::vector<int> fOpen;
};

inline CTOC AudioCD(int tracks) {
    // A full TOC reply: two bytes of length, filled in at the end, then the first and last
    // session, both 1. Entries of 11 bytes follow.
    std::vector<char> reply = {0, 0, 1, 1};
    auto add = [&](UInt8 point, long sector) {
        long a = sector + 150;
        // Addresses count from 150 sectors before sector 0 and are split into minutes, seconds and
        // frames at 75 frames a second. Sector 15000 becomes 15150, which is 3:22:00. The numbers
        // are plain binary here, matching the true passed to InitializeFromDeviceTOC.
        char d[11] = {1, 0x10, 0, char(point), 0, 0, 0, 0, char(a / 4500), char(a / 75 % 60), char(a % 75)};
        reply.insert(reply.end(), d, d + 11);
    };
    for (int t = 1; t <= tracks; ++t)
        add(UInt8(t), (t - 1) * 15000);
    // Point 0xA2 is the lead-out, which lies where one more track would begin.
    add(0xA2, tracks * 15000);
    // The length leaves out its own two bytes: two tracks and the lead-out make 4 + 33 = 37 bytes,
    // so 35 is written.
    WriteBE16(reinterpret_cast<UInt8*>(reply.data()), UInt16(reply.size() - 2));
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), true, -1);
    return toc;
}

} // namespace cddbtest
