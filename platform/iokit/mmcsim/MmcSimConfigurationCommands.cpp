// GET CONFIGURATION: the profile list and the features the configured
// profiles bring, each marked current when the medium in the tray uses it.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <algorithm>
#include <vector>

namespace {

// One feature before it is encoded. The body excludes the four-byte header and must stay within
// 255 bytes, because AddFeature stores its length in one byte.
struct Feature {
    UInt16 code;
    bool current;
    std::vector<UInt8> body;
    UInt8 version = 0;
    bool persistent = false;
};

// The values are those of the low two bits of CDB byte 1; the remaining value, 3, is refused by
// GetConfiguration.
enum RequestType : UInt8 { kAll = 0, kCurrent = 1, kOne = 2 };

// Data block types a track-at-once write takes (bit n for type n): raw,
// mode 1, mode 2 and its forms.
constexpr UInt16 kTrackAtOnceBlockTypes = 0x3F01;
// Set in the first body byte of the write features that offer a test write.
constexpr UInt8 kTestWrite = 0x04;
// Real-time streaming: SET CD SPEED works, write speed descriptors, stream writing.
constexpr UInt8 kStreamingFlags = 0x0B;

// Appends a four-byte header and the body. The third byte packs the version from bit 2 up,
// persistent in bit 1 and current in bit 0: version 2, not persistent, current gives 0x09.
void AddFeature(std::vector<UInt8>& out, const Feature& feature) {
    std::size_t at = out.size();
    out.resize(at + 4, 0);
    WriteBE16(out.data() + at, feature.code);
    out[at + 2] =
        UInt8((feature.version << 2) | (feature.persistent ? 0x02 : 0) | (feature.current ? 0x01 : 0));
    out[at + 3] = UInt8(feature.body.size());
    out.insert(out.end(), feature.body.begin(), feature.body.end());
}

// Each profile takes four bytes, with bit 0 of the third marking the one in use: 0x001B as the
// current profile becomes 00 1B 01 00.
std::vector<UInt8> ProfileList(const MmcSimCapabilities& capabilities, UInt16 current) {
    std::vector<UInt8> profiles;
    for (UInt16 profile : capabilities.profiles) {
        UInt8 entry[4] = {UInt8(profile >> 8), UInt8(profile), UInt8(profile == current ? 1 : 0), 0};
        profiles.insert(profiles.end(), entry, entry + 4);
    }
    return profiles;
}

void AddBaseFeatures(MmcSimDrive::State& state, UInt16 current, bool medium, std::vector<Feature>& features) {
    std::vector<UInt8> core(8, 0);
    WriteBE32(core.data(), 1);                   // SCSI family
    std::vector<UInt8> removable{0x29, 0, 0, 0}; // tray, eject, lock
    // The added bit tells the host that the medium is locked in at present, turning 0x29 into
    // 0x2D.
    if (state.removalPrevented) removable[0] |= 0x04;
    std::vector<UInt8> random(8, 0);
    WriteBE32(random.data(), 2048);
    // The number of blocks read as a unit: single blocks on a CD, groups of 16 otherwise.
    WriteBE16(random.data() + 4, state.disc.IsCD() ? 1 : 16);
    // These first three are persistent and current whatever the tray holds; the two after them
    // depend on the medium.
    features.push_back({0x0000, true, ProfileList(state.capabilities, current), 0, true});
    features.push_back({0x0001, true, core, 0, true});
    features.push_back({0x0003, true, removable, 0, true});
    features.push_back({0x0010, medium, random});
    features.push_back({0x001E, medium && state.disc.IsCD(), {}, 1});
}

// The drive's profiles decide whether a feature is listed at all, and the medium decides whether
// it is marked current. A recorder therefore shows what it could write even with another kind of
// disc inside.
void AddWriteFeatures(MmcSimDrive::State& state, std::vector<Feature>& features) {
    const MmcSimCapabilities& can = state.capabilities;
    MmcSimMedium medium = state.disc.Medium();
    auto has = [&can](std::initializer_list<UInt16> profiles) {
        return std::any_of(profiles.begin(), profiles.end(), [&can](UInt16 p) { return can.HasProfile(p); });
    };
    bool dvd = medium != MmcSimMedium::None && !state.disc.IsCD();
    bool cdWritable = medium == MmcSimMedium::CDR || medium == MmcSimMedium::CDRW;
    if (has({0x0010, 0x0011, 0x0012, 0x0014, 0x001A, 0x001B})) features.push_back({0x001F, dvd, {}});
    if (can.HasProfile(0x0012)) {
        std::vector<UInt8> body(12, 0);
        // Holds the last block's address; the test keeps a capacity of 0 from wrapping around to
        // 0xFFFFFFFF.
        WriteBE32(body.data(), state.disc.Capacity() ? state.disc.Capacity() - 1 : 0);
        WriteBE32(body.data() + 4, 2048);
        WriteBE16(body.data() + 8, 16);
        features.push_back({0x0020, medium == MmcSimMedium::DVDRAM, body});
    }
    if (can.HasProfile(0x001A))
        features.push_back({0x002A, medium == MmcSimMedium::DVDPlusRW, {0x01, 0, 0, 0}});
    if (can.HasProfile(0x001B))
        features.push_back({0x002B, medium == MmcSimMedium::DVDPlusR, {0x01, 0, 0, 0}});
    if (has({0x0009, 0x000A})) {
        UInt8 rewritable = can.HasProfile(0x000A) ? 0x02 : 0;
        // For a drive that also rewrites CDs the first byte is 0x04 | 0x02 = 0x06, and the block
        // types fill the last two bytes.
        std::vector<UInt8> tao{UInt8(kTestWrite | rewritable), 0, 0, 0};
        WriteBE16(tao.data() + 2, kTrackAtOnceBlockTypes);
        features.push_back({0x002D, cdWritable, tao, 2});
        // Session at once, raw and raw multi-session, with a cue sheet of up to 64 KiB.
        features.push_back({0x002E, cdWritable, {UInt8(0x38 | kTestWrite | rewritable), 0x01, 0x00, 0x00}});
    }
    if (has({0x0011, 0x0014})) {
        UInt8 rewritable = can.HasProfile(0x0014) ? 0x02 : 0;
        bool current = medium == MmcSimMedium::DVDR || medium == MmcSimMedium::DVDRW;
        features.push_back({0x002F, current, {UInt8(kTestWrite | rewritable), 0, 0, 0}, 1});
    }
    // This feature and the two below follow from the profiles alone and are not marked current for
    // any medium.
    if (has({0x0020, 0x0021, 0x0022})) features.push_back({0x0030, false, {}});
    if (can.HasProfile(0x0021)) features.push_back({0x0031, false, {kTestWrite, 0, 0, 0}});
    if (can.HasProfile(0x0022)) features.push_back({0x0032, false, {0x03, 0, 0, 0}});
    features.push_back({0x0107, true, {kStreamingFlags, 0, 0, 0}, 3, false});
}

// Builds the full feature list first and filters it afterwards, so the three request types share
// one path. A drive without the mmc3 capability answers as if the operation code were unknown.
void GetConfiguration(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    if (!state.capabilities.mmc3) {
        command.Fail(kSenseInvalidOpcode);
        return;
    }
    const UInt8* cdb = command.CDB();
    UInt8 requestType = cdb[1] & 0x03;
    UInt16 start = ReadBE16(cdb + 2);
    if (requestType == 3) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    bool medium = !state.trayOpen && state.disc.Medium() != MmcSimMedium::None;
    // With the tray open or empty the current profile is 0, and the same 0 goes into the reply
    // header.
    UInt16 current = medium ? state.disc.Profile() : 0;
    std::vector<Feature> features;
    AddBaseFeatures(state, current, medium, features);
    AddWriteFeatures(state, features);
    // Features are sent in ascending code order. The calls above already add them that way, and
    // the sort keeps it so when one is added elsewhere.
    std::sort(features.begin(), features.end(),
              [](const Feature& a, const Feature& b) { return a.code < b.code; });

    // The header is eight bytes: a four-byte length, two bytes left at zero and the current
    // profile.
    std::vector<UInt8> reply(8, 0);
    WriteBE16(reply.data() + 6, current);
    for (const Feature& feature : features) {
        // A request for one feature needs an exact match, and an unlisted code gives just the
        // header. The other two types start at the given code: from 0x0020, kAll leaves out 0x001F
        // and sends all that follow, while kCurrent also drops those not in use.
        bool wanted = requestType == kOne ? feature.code == start
                                          : feature.code >= start && (requestType == kAll || feature.current);
        if (wanted) AddFeature(reply, feature);
    }
    // The length leaves out its own four bytes, so a bare header reports 4. It is set before Reply
    // cuts the data to the host's allocation, so a host that asked for 8 bytes still learns the
    // full size.
    WriteBE32(reply.data(), UInt32(reply.size() - 4));
    command.Reply(reply.data(), reply.size(), ReadBE16(cdb + 7));
}

} // namespace

void RegisterConfigurationCommands(MmcSimCommandTable& table) {
    table.Set(0x46, GetConfiguration);
}
