// The reply parsers against a drive whose replies arrive cut short or
// garbled: lengths that disagree with what arrived, counts past the data,
// descriptors that do not fit. Each is refused with a clear error; none is
// read beyond what arrived.
#include "EmulatedDriveTest.h"

#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include <functional>
#include <sstream>

namespace {

constexpr OSErr kBad = UDevices::kBadReplyErr;

// A closed session of a data track and an audio track.
std::string OneSessionLayout() {
    std::ostringstream layout;
    layout << "session 1 closed\n"
           << "track 1 0 1000 8 0 2 4 0\n"
           << "track 2 1227 600 0 1 2 0 0\n";
    return layout.str();
}

class GarbledReplies : public EmulatedDriveTest {
protected:
    void SetUp() override {
        EmulatedDriveTest::SetUp();
        MmcSimConfig config = Config();
        WriteLayout(config, OneSessionLayout());
        fDevice = StartDrive(config);
        ASSERT_NE(fDevice, 0u);
        fRecorder = CreateFor(fDevice);
        ASSERT_NE(fRecorder, nullptr);
        fClock.Advance(kMmcSimSpinUpNanos);
        ASSERT_EQ(UDevices::AcquireDevice(fDevice, true), 0);
    }
    void TearDown() override {
        UDevices::ReleaseDevice(fDevice, true);
        EmulatedDriveTest::TearDown();
    }
    void Script(const std::vector<std::string>& rules) {
        MmcSimFaults& faults = fDrives[0]->Faults();
        faults.Clear();
        for (const std::string& rule : rules) {
            std::string error;
            ASSERT_TRUE(faults.AddRule(rule, &error)) << error;
        }
    }

    DeviceRef fDevice = 0;
    CRecorder* fRecorder = nullptr;
};

TEST_F(GarbledReplies, EachParserRefusesWhatDoesNotHoldTogether) {
    using Query = std::function<OSErr()>;
    tTrackList tracks;
    tSessionList sessions;
    tDiscInformationBlock disc;
    tTrackInformationBlock track;
    tWriteParametersPage writePage;
    tCDCapabilitiesAndStatusPage capabilities;
    tProfileList profiles;
    tWriteSpeedData speeds;
    const std::map<std::string, Query> queries = {
        {"toc", [&] { return OSErr(fRecorder->ReadTOC(&tracks)); }},
        {"sessions", [&] { return OSErr(fRecorder->ReadSessions(&sessions)); }},
        {"disc", [&] { return UMMC::ReadDiscInformation(fDevice, disc); }},
        {"track", [&] { return UMMC::ReadTrackInformation(fDevice, track, 1); }},
        {"write page", [&] { return UMMC::GetWriteParametersPage(fDevice, writePage); }},
        {"capabilities", [&] { return UMMC::GetCapabilitiesAndStatusPage(fDevice, capabilities); }},
        {"profiles", [&] { return UMMC3::GetProfileList(fDevice, profiles); }},
        {"tao current", [&] { return OSErr(UMMC3::FeatureIsCurrent(fDevice, 0x002D) ? 1 : 0); }},
        {"speeds", [&] { return UMMC3::GetWriteSpeeds(fDevice, speeds); }},
    };
    struct Case {
        const char* query;
        std::vector<std::string> rules;
        OSErr result;
    } cases[] = {
        // As the drive answers them.
        {"toc", {}, 0},
        {"sessions", {}, 0},
        {"disc", {}, 0},
        {"track", {}, 0},
        {"write page", {}, 0},
        {"capabilities", {}, 0},
        {"profiles", {}, 0},
        {"tao current", {}, 1},
        {"speeds", {}, 0},
        // Table of contents: cut short, a length past the data, a length the
        // second answer contradicts, a length shorter than the header.
        {"toc", {"short 0x43 12"}, kBad},
        {"toc", {"garble 0x43 0 0FFF"}, kBad},
        {"toc", {"garble 0x43 0 0FFF times 1"}, kBad},
        {"toc", {"garble 0x43 0 0001"}, kBad},
        {"toc", {"short 0x43 1"}, kBad},
        {"sessions", {"short 0x43 30"}, kBad},
        {"sessions", {"garble 0x43 0 7FFF"}, kBad},
        // Disc and track information: cut short, or a length short of the record.
        {"disc", {"short 0x51 20"}, kBad},
        {"disc", {"garble 0x51 0 0010"}, kBad},
        {"disc", {"short 0x51 1"}, kBad},
        // A longer record than asked for is the drive's own, cut by the host.
        {"disc", {"garble 0x51 0 0100"}, 0},
        {"track", {"short 0x52 8"}, kBad},
        {"track", {"garble 0x52 0 0000"}, kBad},
        // Mode pages: a block descriptor length past the data, another page,
        // a reply cut short of its mode data length, a length inside the header.
        {"write page", {"garble 0x5A 6 00F0"}, kBad},
        {"write page", {"garble 0x5A 16 2A"}, kBad},
        {"write page", {"short 0x5A 12"}, kBad},
        {"write page", {"garble 0x5A 0 0002"}, kBad},
        {"capabilities", {"garble 0x5A 6 FFFF"}, kBad},
        // Features: a data length past the data, a descriptor longer than the
        // reply, a header cut short, a descriptor of another feature.
        {"profiles", {"garble 0x46 0 00000100"}, kBad},
        {"profiles", {"garble 0x46 0 FFFFFFFF"}, kBad},
        {"profiles", {"garble 0x46 11 FF"}, kBad},
        {"profiles", {"short 0x46 2"}, kBad},
        {"tao current", {"garble 0x46 8 0000"}, 0},
        {"tao current", {"short 0x46 10"}, 0},
        // Write speeds: cut short, a data length past the data or inside a
        // descriptor.
        {"speeds", {"short 0xAC 20"}, kBad},
        {"speeds", {"garble 0xAC 0 00001000"}, kBad},
        {"speeds", {"garble 0xAC 0 FFFFFFFF"}, kBad},
        {"speeds", {"garble 0xAC 0 00000010"}, -50},
        {"speeds", {"short 0xAC 4"}, kBad},
    };
    for (const Case& c : cases) {
        std::string rules;
        for (const std::string& rule : c.rules)
            rules += rule + "; ";
        SCOPED_TRACE(std::string(c.query) + ": " + rules);
        Script(c.rules);
        EXPECT_EQ(queries.at(c.query)(), c.result);
    }
    Script({});
}

TEST_F(GarbledReplies, ARefusedTableOfContentsLeavesNothingBehind) {
    Script({"garble 0x43 0 0FFF"});
    tTrackList tracks;
    EXPECT_EQ(fRecorder->ReadTOC(&tracks), kBad);
    EXPECT_EQ(tracks.Count(), 0);
    tDiscInformationBlock disc;
    Script({"short 0x51 20"});
    EXPECT_EQ(UMMC::ReadDiscInformation(fDevice, disc), kBad);
    EXPECT_EQ(disc.Length(), 0) << "no part of a refused record is kept";
    Script({});
}

TEST_F(GarbledReplies, SenseInEitherFormAndCutShortIsReadAsFarAsItGoes) {
    struct Case {
        const char* sense;
        short key, asc, ascq;
    } cases[] = {
        {"700003000000000A000000000C000000", 3, 0x0C, 0x00},
        // The descriptor form, with an information descriptor that runs past
        // its additional length.
        {"72030C09000000000000", 3, 0x0C, 0x09},
        {"72052400000000140000FF", 5, 0x24, 0x00},
        // Cut inside the fields; too short or in no known form to say
        // anything, which is a failure of unknown cause.
        {"70000500", 5, 0, 0},
        {"7205", UDevices::kUnreadableSenseKey, 0, 0},
        {"7F0524000000000A00000000240000", UDevices::kUnreadableSenseKey, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sense);
        Script({std::string("sense 0x00 ") + c.sense + " times 1"});
        EXPECT_EQ(UDevices::TestUnitReady(fDevice), 2);
        short key = -1, asc = -1, ascq = -1;
        UDevices::GetSenseQ(fDevice, &key, &asc, &ascq);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(asc, c.asc);
        EXPECT_EQ(ascq, c.ascq);
    }
    Script({});
}

} // namespace
