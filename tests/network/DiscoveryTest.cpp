// What a found service's name and text record tell the sending side, and
// how the browsed list follows services that come and go.
#include "src/network/discovery/TCFResolvedServiceList.h"
#include "src/network/server/CSizzlevoireRegistrar.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const LXSocketAddress kServer(0x0A000005, 9385); // 10.0.0.5

// Services made here differ in name and text record alone; type, domain and socket address are the
// same for each.
TCFResolvedServiceCache Service(const std::string& name, const char* info = "") {
    return TCFResolvedServiceCache(USizzlevoireText::FromUTF8(name), TCFString("_sizzlevoire._tcp."),
                                   TCFString("local."), kServer, TCFString(info));
}

std::string UTF8(const TCFString& text) { return USizzlevoireText::ToUTF8(text); }

} // namespace

TEST(ServiceNames, AddressesComeFromTheNameTheServerPublished) {
    // The number is read from the last parentheses, so "(Rev 2)" in the device name does no harm.
    // Empty parentheses stay part of the machine name, while "(x7)" is cut off and counts as 0. If
    // no machine name is left between "@" and the number, the address with its port stands in for
    // both names.
    struct Case {
        std::string name;
        UInt32 number;
        std::string machine;
        std::string full;
    } cases[] = {
        {"Drive @ Office Mac (7)", 7, "Office Mac", "Drive @ Office Mac (10.0.0.5)"},
        {"Drive @ (5)", 5, "10.0.0.5:9385", "10.0.0.5:9385"},
        {"No parentheses at all", 0, "No parentheses at all", "No parentheses at all"},
        // A number needs a character between the parentheses.
        {"Drive @ Box ()", 0, "Box ()", "Drive @ Box () (10.0.0.5)"},
        {"Drive @ Box (x7)", 0, "Box", "Drive @ Box (10.0.0.5)"},
        {"Drive (Rev 2) @ Box (12)", 12, "Box", "Drive (Rev 2) @ Box (10.0.0.5)"},
        {"@ (3)", 3, "10.0.0.5:9385", "10.0.0.5:9385"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const CSizzlevoireAddress address = CSizzlevoireRegistrar::CacheToAddress(Service(each.name));
        EXPECT_EQ(address.GetRecorderNumber(), each.number);
        EXPECT_EQ(UTF8(address.GetMachineName()), each.machine);
        // Without the program's strings, the full name has the built-in form.
        EXPECT_EQ(UTF8(address.GetFullName()), each.full);
        // The socket address comes from the service record, whatever its name says.
        EXPECT_TRUE(address.GetSocketAddress() == kServer);
    }
}

TEST(ServiceNames, PublishedNamesFitOneLabelAndStillParse) {
    const std::string longDevice(200, 'D');
    // The host name ends in a two-byte character, which a cut by bytes could split.
    const std::string longHost = std::string(60, 'h') + "\xC3\xA9";
    // The largest UInt32 takes ten digits. They must survive the shortening, since the receiving
    // side reads the recorder number back from the name, so the device and host names have to give
    // way.
    const TCFString name = CSizzlevoireRegistrar::ServiceName(longDevice, longHost, 4294967295u);
    const std::string bytes = UTF8(name);
    EXPECT_LE(bytes.size(), CSizzlevoireRegistrar::kLongestServiceName);
    const CSizzlevoireAddress address = CSizzlevoireRegistrar::CacheToAddress(Service(bytes));
    EXPECT_EQ(address.GetRecorderNumber(), 4294967295u);
    EXPECT_EQ(UTF8(CSizzlevoireRegistrar::ServiceName("Drive", "Box", 3)), "Drive @ Box (3)");
}

TEST(ServiceNames, ATypedAddressIsRecorderZeroNamedAsTyped) {
    const CSizzlevoireAddress typed = CSizzlevoireRegistrar::LiteralToAddress(kServer, TCFString("backroom"));
    EXPECT_EQ(typed.GetRecorderNumber(), 0u);
    EXPECT_EQ(UTF8(typed.GetMachineName()), "backroom");
    // Without a typed name the machine is called by its address, here without the port, unlike a
    // published name that lacks its machine.
    const CSizzlevoireAddress bare = CSizzlevoireRegistrar::LiteralToAddress(kServer, TCFString());
    EXPECT_EQ(UTF8(bare.GetMachineName()), "10.0.0.5");
    EXPECT_FALSE(typed.SameRecorder(CSizzlevoireRegistrar::CacheToAddress(Service("Drive @ Box (7)"))));
    EXPECT_TRUE(typed.SameRecorder(bare));
}

namespace {

// Writes each callback down as a line of text, so that one comparison at the end checks kind,
// order and index together. Filter answers with keep, which a test can change between calls.
struct Recorder : TCFResolvedServiceList::Callback {
    std::vector<std::string> events;
    bool keep = true;
    void AddService(const TCFResolvedServiceCache& service, int index) override {
        events.push_back("add " + UTF8(service.GetServiceName()) + " " + std::to_string(index));
    }
    void RemoveService(const TCFResolvedServiceCache& service, int index) override {
        events.push_back("remove " + UTF8(service.GetServiceName()) + " " + std::to_string(index));
    }
    void ReportError(int code) override { events.push_back("error " + std::to_string(code)); }
    bool Filter(const TCFResolvedServiceCache&) override { return keep; }
};

} // namespace

TEST(ResolvedServiceList, FollowsServicesAndReportsWhatItCannotFind) {
    Recorder client;
    TCFResolvedServiceList list(TCFString("_sizzlevoire._tcp."), &client);
    list.AddService(Service("A @ One (1)"));
    list.AddService(Service("B @ Two (2)"));
    // Told while the record is still there, with its index.
    list.RemoveService(Service("A @ One (1)"));
    // Services are looked up by content, as each call passes a newly made record. One that was not
    // added reports error -1 and leaves the list alone.
    list.RemoveService(Service("Never @ Seen (9)"));
    // A service that the filter turns down is neither listed nor announced, so C leaves no event.
    client.keep = false;
    list.AddService(Service("C @ Three (3)"));
    EXPECT_EQ(client.events, (std::vector<std::string>{"add A @ One (1) 0", "add B @ Two (2) 1",
                                                       "remove A @ One (1) 0", "error -1"}));
    // With A gone, B has moved from index 1 to index 0.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(UTF8(list.GetService(0).GetServiceName()), "B @ Two (2)");
}
