/*
 * Holds a socket address as bytes in network order and converts it to and from system structures,
 * text and host names. GetHostByName and GetHostByAddr go through GetHostByCPlusPlus when the name
 * service is needed; it starts a LookUpRunner and waits for the Answer on a queue published in
 * sResult. The resolver calls take no deadline, so the caller stops waiting when its time is up
 * and the runner finishes alone. The lookUps mutex admits one look-up at a time, and the critical
 * lock guards sResult.
 */
#include "src/foundation/threads/LXSocketAddress.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMutex.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadRunner.h"
#include "src/foundation/threads/StXCritical.h"
#include "src/foundation/threads/TXSharedQueue.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr short kLookUpStrings = 8121;
constexpr short kLookingUpItem = 32;
// The longest single wait before the main thread turns to its progress dialog again.
constexpr SInt64 kSliceMilliseconds = 200;
constexpr size_t kMaxHostBytes = 1023;

using Answer = std::optional<LXSocketAddress::HostEntry>;
using AnswerQueue = TXSharedQueue<Answer>;

// Where a look-up thread puts its answer; cleared when the caller gave up.
AnswerQueue* sResult = nullptr;

// Builds the two special constants by overwriting length and family after normal construction. The
// cast relies on fBytes standing at the very start of the object. With family kUnset the
// constructor leaves all bytes 0, and only the length is then added.
LXSocketAddress Make(UInt8 length, UInt8 family, UInt32 address) {
    sockaddr_in in = {};
    in.sin_family = family;
    in.sin_addr.s_addr = htonl(address);
    LXSocketAddress made(reinterpret_cast<sockaddr*>(&in), sizeof in);
    UInt8* bytes = reinterpret_cast<UInt8*>(&made);
    bytes[0] = length;
    bytes[1] = family;
    return made;
}

// One look-up on a thread of its own; its answer is dropped when nobody waits.
class LookUpRunner : public LXThread::Runner {
public:
    LookUpRunner(bool byAddress, std::string name, UInt32 address)
        : Runner(LXThread::Group::kFreeLevel), fByAddress(byAddress), fName(std::move(name)), fAddress(address) {}
    void Run() override {
        Answer answer;
        if (fByAddress) {
            sockaddr_in in = {};
            in.sin_family = AF_INET;
            // Addresses are passed around in host order and swapped only at the system's edge:
            // 0x01020304 is stored as the bytes 1, 2, 3, 4.
            in.sin_addr.s_addr = htonl(fAddress);
            char host[NI_MAXHOST];
            // NI_NAMEREQD makes a host without a name a failure instead of giving back its digits,
            // so the answer stays empty and GetHostByAddr picks the fallback.
            if (getnameinfo(reinterpret_cast<sockaddr*>(&in), sizeof in, host, sizeof host, nullptr, 0,
                            NI_NAMEREQD) == 0)
                answer = LXSocketAddress::HostEntry{host, fAddress};
        } else {
            addrinfo hints = {};
            hints.ai_family = AF_INET;
            // Naming one socket type keeps the resolver from listing the same address once per
            // type; just the first entry is used.
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            if (getaddrinfo(fName.c_str(), nullptr, &hints, &found) == 0 && found) {
                auto* in = reinterpret_cast<sockaddr_in*>(found->ai_addr);
                answer = LXSocketAddress::HostEntry{fName, ntohl(in->sin_addr.s_addr)};
                freeaddrinfo(found);
            }
        }
        // Held across both the test and the Put, because GetHostByCPlusPlus sets and clears
        // sResult under the same lock.
        StXCritical critical;
        if (sResult) sResult->Put(answer);
    }

private:
    bool fByAddress;
    std::string fName;
    UInt32 fAddress;
};

// Plain ASCII letters, digits, "-", "." and blanks: anything else, a byte of
// another script included, is not a host.
bool ValidHostText(const std::string& host) {
    // all_of answers true for an empty range, so empty text needs its own refusal.
    if (host.empty()) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == ' ';
    });
}

} // namespace

// Length 8 sets these apart from every address built from a number and a port, whose length is 16:
// even one with all address bits set does not equal sInvalid.
const LXSocketAddress LXSocketAddress::sInvalid = Make(8, kIPv4, 0xFFFFFFFF);
const LXSocketAddress LXSocketAddress::sBadInput = Make(8, kUnset, 0);

LXSocketAddress::LXSocketAddress() { std::memset(fBytes, 0, sizeof fBytes); }

// Starts from 16 zero bytes, so the last 8 stay 0. Port 8080 is 0x1F90 and becomes the bytes 31
// and 144.
LXSocketAddress::LXSocketAddress(UInt32 hostOrderAddress, UInt16 port) : LXSocketAddress() {
    fBytes[0] = 16;
    fBytes[1] = kIPv4;
    fBytes[2] = UInt8(port >> 8);
    fBytes[3] = UInt8(port);
    for (int i = 0; i < 4; ++i)
        fBytes[4 + i] = UInt8(hostOrderAddress >> (24 - 8 * i));
}

// An IPv4 address is rebuilt from its fields, since the system's structure need not begin with a
// length byte. A Unix-domain address keeps just its family and its length, capped at 16, not its
// path. Null, empty or other input leaves everything 0.
LXSocketAddress::LXSocketAddress(const sockaddr* address, unsigned length) : LXSocketAddress() {
    if (!address || length == 0) return;
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        auto* in = reinterpret_cast<const sockaddr_in*>(address);
        *this = LXSocketAddress(ntohl(in->sin_addr.s_addr), ntohs(in->sin_port));
    } else if (address->sa_family == AF_UNIX) {
        fBytes[0] = UInt8(std::min(length, 16u));
        fBytes[1] = kUnixDomain;
    }
}

bool LXSocketAddress::operator==(const LXSocketAddress& other) const {
    // Compares as many bytes as the length byte says; the test against 16 keeps memcmp inside
    // fBytes. Two default-made addresses have length 0 and are equal.
    return Length() == other.Length() && Length() <= 16 && std::memcmp(fBytes, other.fBytes, Length()) == 0;
}

UInt16 LXSocketAddress::Port() const { return UInt16(fBytes[2] << 8 | fBytes[3]); }

UInt32 LXSocketAddress::Address() const {
    return UInt32(fBytes[4]) << 24 | UInt32(fBytes[5]) << 16 | UInt32(fBytes[6]) << 8 | fBytes[7];
}

// Family() plays no part here, so a caller tests for sInvalid beforehand, as the LXSocketThread
// constructor does.
void LXSocketAddress::ToSystem(sockaddr_in& out) const {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(Port());
    out.sin_addr.s_addr = htonl(Address());
}

TCFString LXSocketAddress::GetSimpleName() const {
    switch (Family()) {
    case kIPv4: {
        char text[INET_ADDRSTRLEN];
        in_addr in = {htonl(Address())};
        inet_ntop(AF_INET, &in, text, sizeof text);
        return TCFString(text);
    }
    case kUnixDomain: return TCFString("UNIXDomain");
    case kUnset: return TCFString("BadInput");
    default: return TCFString("Unknown");
    }
}

// Splits off the port, checks the text, tries it as a dotted address and only then asks the name
// service. The outcome replaces this object: an address with its port, sBadInput for malformed
// text, or sInvalid when nothing was found.
void LXSocketAddress::GetHostByName(const TCFString& text, bool withPort, const LXTimeStamp& deadline,
                                    bool noDialog) {
    char buffer[kMaxHostBytes + 1];
    text.UTF8(sizeof buffer - 1, buffer);
    std::string host = buffer;
    long port = 0;
    if (withPort) {
        size_t colon = host.find(':');
        // "host:8080" splits into "host" and "8080". In "host:" nothing follows the colon, so it
        // stays in the text and ValidHostText refuses it.
        if (colon != std::string::npos && colon + 1 < host.size()) {
            // No more than 5 digits reach stol, so it cannot overflow; 65536 passes the length
            // test and fails the range test.
            std::string digits = host.substr(colon + 1);
            // A port is decimal and fits 16 bits.
            if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit) ||
                std::stol(digits) > 65535) {
                *this = sBadInput;
                return;
            }
            port = std::stol(digits);
            host = host.substr(0, colon);
        }
    }
    if (!ValidHostText(host)) {
        *this = sBadInput;
        return;
    }
    std::optional<UInt32> address;
    // inet_pton wants all four parts, so "1.2.3" counts as dotted, fails there and goes on to the
    // look-up like a name.
    bool dotted = std::all_of(host.begin(), host.end(), [](char c) { return isdigit(c) || c == '.' || c == ' '; });
    in_addr in = {};
    if (dotted && inet_pton(AF_INET, host.c_str(), &in) == 1) address = ntohl(in.s_addr);
    // With a deadline of never, only a dotted address can succeed.
    if (!address && !deadline.IsNever()) {
        std::optional<HostEntry> found = GetHostByCPlusPlus(false, deadline, host, 0, noDialog);
        if (found) address = found->address;
    }
    *this = address ? LXSocketAddress(*address, UInt16(port)) : sInvalid;
}

TCFString LXSocketAddress::GetHostByAddr(bool withPort, const LXTimeStamp& deadline, bool noDialog) const {
    TCFString name;
    if (Family() == kIPv4 && !deadline.IsNever()) {
        std::optional<HostEntry> found = GetHostByCPlusPlus(true, deadline, std::string(), Address(), noDialog);
        if (found) name = TCFString(found->name.c_str());
    }
    // No look-up, a failed one and one that ran out of time all end here, with the text
    // GetSimpleName makes from the bytes.
    if (name.IsEmpty()) name = GetSimpleName();
    if (withPort && Family() == kIPv4 && Port() != 0) name += TCFString((":" + std::to_string(Port())).c_str());
    return name;
}

std::optional<LXSocketAddress::HostEntry> LXSocketAddress::GetHostByCPlusPlus(bool byAddress,
                                                                             const LXTimeStamp& deadline,
                                                                             const std::string& name,
                                                                             UInt32 address, bool noDialog) {
    // There is a single sResult, so look-ups take turns; waiting for the turn counts against the
    // caller's deadline.
    static LXMutex lookUps;
    if (!lookUps.Lock(deadline)) return std::nullopt;
    auto queue = std::make_unique<AnswerQueue>();
    {
        StXCritical critical;
        sResult = queue.get();
    }
    Answer answer;
    auto* runner = new LookUpRunner(byAddress, name, address);
    runner->Resume();
    LXThread* current = LXThread::GetCurrentThread();
    if (noDialog || !current || !current->IsMainThread()) {
        answer = queue->Get(deadline);
    } else {
        std::unique_ptr<CProgressDLOG> dialog;
        for (;;) {
            LXTimeStamp slice = LXTimeStamp::FromNowMilliseconds(kSliceMilliseconds);
            // The last slice is cut short: with 50 ms left the wait is 50 ms, not 200.
            if (!deadline.IsForever() && deadline.Nanos() < slice.Nanos()) slice = deadline;
            answer = queue->Get(slice);
            if (answer || LXTimeStamp::CurrentTime().Nanos() >= deadline.Nanos()) break;
            try {
                // Made only after a first slice without an answer, so a look-up that succeeds
                // within 200 ms shows no dialog.
                if (!dialog) {
                    dialog = std::make_unique<CProgressDLOG>();
                    dialog->IProgressDLOG(0, true, false);
                    dialog->SetTotalToDo(-1);
                    dialog->SetString(TCFString(kLookUpStrings, kLookingUpItem));
                    dialog->EnableStopButton(true);
                    dialog->ShowProgressDLOG(false);
                }
                dialog->CheckCancelCondition();
                dialog->UpdateProgress(1);
            } catch (const LException&) {
                // An LException from the dialog calls ends the wait with an empty answer, which
                // GetHostByName turns into sInvalid.
                break;
            }
        }
    }
    {
        // Cleared while lookUps is still held; after the Unlock another caller may have published
        // its own queue, which this would wipe out.
        StXCritical critical;
        sResult = nullptr;
    }
    lookUps.Unlock();
    return answer;
}
