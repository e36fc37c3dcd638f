/*
 * Pairs each recorder found on this machine with a published service, and converts between service
 * names and recorder addresses. DetectLoop is a mark and sweep over the list: a pass stamps the
 * entries whose device is still present and drops the rest. ServiceName composes the published
 * name and CacheToAddress takes the same form apart again, so the two must change together.
 * LiteralToAddress covers a server known only by its address, where no recorder number is
 * available and 0 stands in its place.
 */
#include "src/network/server/CSizzlevoireRegistrar.h"

#include "discovery/DNSSD.h"
#include "src/network/protocol/USizzlevoireText.h"
#include "src/network/server/CSizzlevoireSupervisor.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"

#include <algorithm>

namespace {

constexpr short kDocumentStrings = 8101;
constexpr short kFullNameItem = 69;
constexpr short kUnknownRecorderItem = 95;

// Empty when a part is missing: a name with a placeholder left in it would
// show as such.
TCFString FullName(const TCFString& recorder, const TCFString& machine, const LXSocketAddress& address) {
    if (recorder.IsEmpty() || machine.IsEmpty()) return TCFString();
    TCFString format(kDocumentStrings, kFullNameItem);
    if (format.IsEmpty()) format = TCFString("^0 @ ^1 (^2)");
    return format.PlugParams(recorder, machine, address.GetSimpleName());
}

// Cuts UTF-8 text to at most limit bytes without splitting a character.
std::string CutUTF8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut falls inside a character, so it moves back to that character's lead byte. With "é" (C3
    // A9) and a limit of 1, A9 moves the cut to 0 and the result is empty.
    size_t end = limit;
    while (end > 0 && (UInt8(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// A device name as published: printable ASCII only.
std::string AsciiName(const Str255 name) {
    std::string text;
    // A Pascal string: name[0] holds the length and the text starts at index 1. Each byte outside
    // the range becomes one "?", so the length in bytes stays the same.
    for (int i = 1; i <= name[0]; ++i) text += name[i] >= 0x20 && name[i] < 0x7F ? char(name[i]) : '?';
    return text;
}

} // namespace

TCFString CSizzlevoireRegistrar::ServiceName(const std::string& device, const std::string& machine, UInt32 number) {
    const std::string tail = " (" + std::to_string(number) + ")";
    // The machine gets at most 31 bytes and the device whatever is left. A 40-byte machine name
    // and number 7 give 31 for the host, 4 for the tail and 3 for " @ ", so the device may use 25
    // and the whole is exactly 63. The number is never cut, because CacheToAddress needs it.
    std::string host = CutUTF8(machine, kLongestServiceName / 2);
    const size_t fixed = 3 + host.size() + tail.size();
    std::string name = CutUTF8(device, kLongestServiceName > fixed ? kLongestServiceName - fixed : 0);
    return USizzlevoireText::FromUTF8(name + " @ " + host + tail);
}

void CSizzlevoireRegistrar::DetectLoop() {
    // Entries that do not get this new value during the pass belong to devices that have gone.
    ++fGeneration;
    const long count = UDeviceList::NumDevices();
    for (long index = 0; index < count; ++index) {
        const CDeviceInfo* device = UDeviceList::NthDevicePtr(index);
        if (!device) continue;
        auto found = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& entry) {
            return UDevices::SameDevice(entry.device, device->Device());
        });
        if (found == fEntries.end()) {
            Str255 name = {};
            device->Name(name);
            Entry entry;
            entry.device = device->Device();
            entry.service = std::make_unique<TCFNetService>(
                TCFString(kServiceType), ServiceName(AsciiName(name), DNSSDMachineName(), device->Device()), fPort,
                CSizzlevoireSupervisor::GetProtocolInfo());
            fEntries.push_back(std::move(entry));
            // push_back may move the vector's storage, so the iterator has to be taken afresh
            // before the stamp below.
            found = fEntries.end() - 1;
        }
        found->generation = fGeneration;
    }
    // Erasing an entry destroys its service object, which the entry alone owns.
    fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
                                  [&](const Entry& entry) { return entry.generation != fGeneration; }),
                   fEntries.end());
}

bool CSizzlevoireRegistrar::IsLocalService(const TCFResolvedServiceCache& service) const {
    return std::any_of(fEntries.begin(), fEntries.end(), [&](const Entry& entry) {
        return entry.service->GetServiceName() == service.GetServiceName() &&
               service.GetServiceType() == TCFString(kServiceType);
    });
}

CSizzlevoireAddress CSizzlevoireRegistrar::CacheToAddress(const TCFResolvedServiceCache& service) {
    const std::string name = USizzlevoireText::ToUTF8(service.GetServiceName());
    const LXSocketAddress& address = service.GetAddress();
    UInt32 number = 0;
    std::string rest = name;
    const size_t open = name.rfind('('), close = name.rfind(')');
    // At least one character must stand between the last brackets. "Burner @ Mac (7)" gives number
    // 7 and leaves "Burner @ Mac"; without such brackets the number stays 0 and the name is used
    // whole.
    if (open != std::string::npos && close != std::string::npos && close >= open + 2) {
        bool whole = false;
        SInt64 value = USizzlevoireText::ToLong(name.substr(open + 1, close - open - 1), &whole);
        // Text that is not wholly a number, or does not fit 32 bits, counts as 0, yet the
        // bracketed part is still removed from the name.
        number = whole && value >= 0 && value <= 0xFFFFFFFF ? UInt32(value) : 0;
        rest = name.substr(0, open);
        if (!rest.empty() && rest.back() == ' ') rest.pop_back();
    }
    // A name without "@" serves as both the machine and the full name.
    TCFString machine = service.GetServiceName(), full = service.GetServiceName();
    const size_t at = rest.find('@');
    if (at != std::string::npos) {
        std::string after = rest.substr(at + 1);
        if (after.size() >= 2 && after.front() == ' ') after.erase(0, 1);
        std::string before = rest.substr(0, at);
        if (!before.empty() && before.back() == ' ') before.pop_back();
        machine = USizzlevoireText::FromUTF8(after);
        full = FullName(USizzlevoireText::FromUTF8(before), machine, address);
    }
    const TCFString fallback = address.GetHostByAddr(true, LXTimeStamp::sNever, true);
    // FullName returns an empty string when the recorder or machine part is missing; the host name
    // then takes its place.
    if (full.IsEmpty()) full = fallback;
    if (machine.IsEmpty()) machine = fallback;
    return CSizzlevoireAddress(address, number, full, machine);
}

CSizzlevoireAddress CSizzlevoireRegistrar::LiteralToAddress(const LXSocketAddress& server, const TCFString& name) {
    TCFString machine = name.IsEmpty() ? server.GetSimpleName() : name;
    TCFString full = FullName(TCFString(kDocumentStrings, kUnknownRecorderItem), machine, server);
    // Stands in for a name that could not be composed. The port is appended only when it is known,
    // as in "host:9385".
    TCFString withPort = server.GetSimpleName();
    if (server.Port() != 0) withPort += TCFString((":" + std::to_string(server.Port())).c_str());
    if (full.IsEmpty()) full = withPort;
    if (machine.IsEmpty()) machine = withPort;
    return CSizzlevoireAddress(server, 0, full, machine);
}
