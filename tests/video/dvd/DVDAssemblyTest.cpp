// The title information, the time maps of the title sets and the names the
// title-set builder treats as its own.
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/streams/BitIO.h"
#include "src/video/dvd/CVTSBuilder.h"
#include "src/video/dvd/CXVMGI.h"
#include "src/video/dvd/CXVTSI.h"
#include "src/video/dvd/UDVDTitleInfo.h"
#include "src/video/dvd/VTSI.h"

#include <gtest/gtest.h>

namespace {

TCFString Text(const char* text) { return TCFString(text, kCFStringEncodingUTF8); }

// One cell of VOBUs of half a second each, 10 sectors each.
CDVDTitleInfo MovieOf(unsigned long seconds) {
    CDVDTitleInfo t;
    // At 90000 ticks a second, 45000 ticks are half a second. One second gives two VOBUs, 20
    // sectors and 90000 ticks, with the last VOBU starting at sector 10.
    const unsigned long vobus = seconds * 2;
    for (unsigned long i = 0; i < vobus; ++i) {
        t.vobuStartSectors.push_back(10 * i);
        t.vobuStartTimes.push_back(45000 * i);
    }
    // The closing time is the end of the last VOBU, so there is one more start time than start
    // sectors. A movie of 0 seconds has the single time 0 and no sectors.
    t.vobuStartTimes.push_back(45000 * vobus);
    t.cellCount = 1;
    t.cells[0] = DVDCell{0, 10 * vobus - 1, 10 * (vobus - 1), 0, 45000 * vobus, 0, 1};
    t.vobuCount = long(vobus);
    t.totalSectors = 10 * vobus;
    t.totalTime = 45000 * vobus;
    t.nextTitle = t.menuTitle = 100;
    return t;
}

// Runs the real builders for a single title. The VMGI has to be filled first because CXVTSI takes
// it as input. The map is returned by value since the VTSI goes away with the function, and at(0)
// throws if no map was made, so a title without entries must still have an empty map.
VTS_TMAP TimeMapOf(const CDVDTitleInfo& title) {
    std::vector<CDVDTitleInfo> titles{title};
    CDVDTitleInfo menu = MovieOf(1);
    VMGI vmgi(nullptr);
    CXVMGI(vmgi, menu, 1, titles, CXVMGI::kBlankMenu);
    VTSI vtsi(nullptr, 1);
    CXVTSI(vtsi, vmgi, 1, titles, 1);
    return vtsi.timeMaps.maps.at(0);
}

} // namespace

TEST(DVDTimeMaps, EntriesFollowTheTitlesLength) {
    const VTS_TMAP ten = TimeMapOf(MovieOf(600));
    EXPECT_EQ(ten.timeUnit, 1);
    // Entry k stands for the time (k + 1) * timeUnit, and the end of the title gets no entry: 600
    // seconds at a unit of 1 give 599.
    ASSERT_EQ(ten.entries.size(), 599u);
    EXPECT_EQ(ten.entries[0].sector, 20u);  // one second in: the third VOBU
    EXPECT_EQ(ten.entries[0].discontinuity, 0);
    // Only the closing entry is expected to carry the mark; the first one is checked to be without
    // it.
    EXPECT_EQ(ten.entries.back().discontinuity, 1);

    const VTS_TMAP forty = TimeMapOf(MovieOf(2400));
    EXPECT_EQ(forty.timeUnit, 2);
    // With a unit of two seconds the first entry is at 2 s, which is the fifth VOBU: 4 * 10 = 40.
    EXPECT_EQ(forty.entries[0].sector, 40u);

    EXPECT_TRUE(TimeMapOf(MovieOf(0)).entries.empty());
    CDVDTitleInfo stills = MovieOf(10);
    // The movie has ten seconds of VOBUs, so it is this flag alone that leaves the map without
    // entries.
    stills.separateVOBs = 1;
    EXPECT_TRUE(TimeMapOf(stills).entries.empty());
}

TEST(DVDTitleInformation, MediaInformationGivesCellsAndVOBUs) {
    CMediaInformation media;
    TMediaSettingsVideo video;
    video.format = mediaSettingsVideoFormat_MPEG2;
    video.width = 720;
    video.height = 576;
    video.frameRate = 25000;
    media.SetVideoSettings(video);
    TMediaSettingsAudio audio;
    audio.format = mediaSettingsAudioFormat_AC3;
    audio.channels = 6;
    media.SetAudioSettings(audio);
    const SInt64 times[] = {90000, 90000 + 45000, 90000 + 90000, 90000 + 135000};
    // Records with the same cell number in a row form one cell; the change from 1 to 2 at the
    // third record closes the first.
    const SInt32 cells[] = {1, 1, 2, 2};
    SInt32 sector = 0;
    for (int i = 0; i < 4; ++i) {
        // The braces zero the fields that the loop does not set.
        NV_PCK_Info r{};
        r.startSector = sector;
        r.sectorCount = 20;
        r.videoStartTime = times[i];
        r.scr = 1000 * i;
        r.cellNumber = cells[i];
        media.AddMediaInformation(r);
        sector += 20;
    }
    CDVDTitleInfo info;
    UDVDTitleInfo::SetInfoFromMediaInformation(media, info);
    EXPECT_EQ(info.height, 576);
    EXPECT_TRUE(info.IsPAL());
    EXPECT_EQ(info.audioStreamCount, 1);
    EXPECT_EQ(info.audioStreams[0].coding, 0);
    // The count is stored less one, so six channels become 5.
    EXPECT_EQ(info.audioStreams[0].channelsMinusOne, 5);
    ASSERT_EQ(info.cellCount, 2);
    EXPECT_EQ(info.cells[0].firstSector, 0u);
    // Two records of 20 sectors cover 0 to 39, the last sector being inclusive. The second cell
    // starts at 40, and its last VOBU at 60.
    EXPECT_EQ(info.cells[0].lastSector, 39u);
    EXPECT_EQ(info.cells[1].firstSector, 40u);
    EXPECT_EQ(info.cells[1].lastVobuStart, 60u);
    EXPECT_EQ(info.vobuStartSectors, (std::vector<unsigned long>{0, 20, 40, 60}));
    // The extra entry is the end time of the last VOBU, as in MovieOf.
    EXPECT_EQ(info.vobuStartTimes.size(), info.vobuStartSectors.size() + 1);
    EXPECT_EQ(info.separateVOBs, 0);
    EXPECT_EQ(info.totalSectors, 80u);
}

TEST(DVDTitleInformation, AudioHeadersAreRecognised) {
    struct Case {
        unsigned long header;
        bool valid;
        unsigned long channels;
    } layer2[] = {
        {0xFFFDC4C4, true, 1},   // Layer II, 48 kHz, mono
        {0xFFFDC404, true, 2},   // stereo
        {0xFFFD0404, false, 0},  // free format
        {0xFFFBC404, false, 0},  // Layer III
    };
    for (const Case& c : layer2) {
        // A preset that no header could yield shows that the count is written even when the header
        // is refused, where 0 is expected.
        unsigned long channels = 99;
        EXPECT_EQ(IsValidLayer2Header(c.header, channels), c.valid) << std::hex << c.header;
        EXPECT_EQ(channels, c.channels) << std::hex << c.header;
    }
    // AC-3 at 48 kHz, 3/2 with the LFE channel.
    unsigned char frame[16] = {0x0B, 0x77, 0, 0, 0x1E, 0x40, 0xE0 | 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    BitIO io(frame, sizeof frame);
    // Byte 6 holds the channel fields, and the four writes fill exactly its eight bits: 111 00 00
    // 1 = 0xE1. Both mix levels must be present for 3/2, or the LFE bit would be read from the
    // wrong place.
    io.SetBytePosition(6);
    io.PutBits(3, 7);  // acmod 3/2
    io.PutBits(2, 0);  // centre mix
    io.PutBits(2, 0);  // surround mix
    io.PutBits(1, 1);  // LFE
    // Goes back to the sync word, since the writes left the position behind byte 6.
    io.SetBytePosition(0);
    unsigned long channels = 0;
    EXPECT_TRUE(IsValidAC3Header(io, channels));
    // Three front and two surround channels plus the LFE channel make 6.
    EXPECT_EQ(channels, 6u);
}

TEST(DVDTitleSetBuilder, KnowsTheNamesOfDVDFiles) {
    const struct {
        const char* name;
        // Case does not matter, but the shape does: two digits, one digit and a known extension,
        // with nothing after it. A trailing blank, letters for digits or the digit groups swapped
        // make it a foreign file.
        bool dvd;
    } cases[] = {{"VIDEO_TS.IFO", true}, {"video_ts.bup", true}, {"VTS_03_1.VOB", true}, {"VTS_01_0.NVD", true},
                 {"VIDEO_TS.TXT", false}, {"VTS_1_01.VOB", false}, {"VTS_03_1.VOB ", false}, {"VTS_AB_1.VOB", false}};
    for (const auto& c : cases) EXPECT_EQ(CVTSBuilder::IsVTSName(Text(c.name)), c.dvd) << c.name;
}

TEST(DVDTitleSetBuilder, TheBlankMenuHasRoomFor61Titles) {
    // The limit depends on the kind of menu: 61 titles for the blank menu, 99 for the other. Each
    // is tested on both sides.
    EXPECT_NO_THROW(CVTSBuilder::CheckTitleCount(CVTSBuilder::kBlankMenu, 61));
    EXPECT_THROW(CVTSBuilder::CheckTitleCount(CVTSBuilder::kBlankMenu, 62), LException);
    EXPECT_NO_THROW(CVTSBuilder::CheckTitleCount(CVTSBuilder::kSubHiliteMenu, 99));
    EXPECT_THROW(CVTSBuilder::CheckTitleCount(CVTSBuilder::kSubHiliteMenu, 100), LException);
    // 61 titles fill the blank menu's commands to the last slot but one.
    CDVDTitleInfo menu = MovieOf(1);
    std::vector<CDVDTitleInfo> titles(61, MovieOf(1));
    VMGI vmgi(nullptr);
    CXVMGI(vmgi, menu, 61, titles, CXVMGI::kBlankMenu);
    // Commands before and after the program share one table, so their sum is what counts. A change
    // that adds commands to the blank menu also affects the limit of 61 in CheckTitleCount.
    EXPECT_EQ(vmgi.menus.Unit(0).Chain(0).commands.preCount + vmgi.menus.Unit(0).Chain(0).commands.postCount, 127);
}
