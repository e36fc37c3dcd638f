// The DVD-Video tables as bytes: commands, program chains, the manager's and
// title sets' layout, text data, clock conversions and subpictures.
#include "src/foundation/core/LException.h"
#include "src/video/dvd/CSubpicture.h"
#include "src/video/dvd/CXPGCI.h"
#include "src/video/dvd/UDVDCmd.h"
#include "src/video/dvd/UDVDMenu.h"
#include "src/video/dvd/UNavPack.h"
#include "src/video/dvd/VTSI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <cstring>

namespace {

// "%02X " prints three characters and a terminator, which just fills the four of byte. The last
// space is dropped so that the result compares equal to the listed strings.
std::string Hex(const _NV_CMD& cmd) {
    std::string out;
    char byte[4];
    for (unsigned char b : cmd.bytes) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        out += byte;
    }
    out.pop_back();
    return out;
}

// BitIO is told only the length the unit reports, while the vector behind it has 256 spare bytes.
// A Write that runs a little past that length stays inside the allocation, and the excess is cut
// off before the comparison.
std::vector<unsigned char> Bytes(DVDUnit& unit) {
    const unsigned long length = unit.GetLength();
    std::vector<unsigned char> data(length + 256, 0);
    BitIO io(data.data(), length);
    unit.Write(&io);
    data.resize(length);
    return data;
}

// Big-endian, as the tables store their numbers. The bytes are widened before shifting so that a
// top byte of 0x80 or more does not land in the sign bit of an int. The caller must see to it that
// at + 3 lies inside the vector.
unsigned long U32(const std::vector<unsigned char>& b, size_t at) {
    using U = unsigned long;
    return U(b[at]) << 24 | U(b[at + 1]) << 16 | U(b[at + 2]) << 8 | b[at + 3];
}

// Builds equal cells back to back, one VOBU to a cell. Last sectors are inclusive: three cells of
// 100 sectors cover 0-99, 100-199 and 200-299.
CDVDTitleInfo TitleOfCells(int cells, unsigned long sectorsEach, unsigned long ticksEach) {
    CDVDTitleInfo t;
    t.cellCount = cells;
    for (int k = 0; k < cells; ++k) {
        t.cells[k] = DVDCell{sectorsEach * k, sectorsEach * (k + 1) - 1, sectorsEach * k, ticksEach * k, ticksEach, 0,
                             unsigned(k + 1)};
        t.vobuStartSectors.push_back(sectorsEach * k);
        t.vobuStartTimes.push_back(ticksEach * k);
    }
    // The times get one entry more than the start sectors, the end of the last VOBU: three cells
    // of 90000 ticks give 0, 90000, 180000 and 270000.
    t.vobuStartTimes.push_back(ticksEach * cells);
    t.totalSectors = sectorsEach * cells;
    t.totalTime = ticksEach * cells;
    return t;
}

} // namespace

TEST(DVDCommands, EncodeAsTheVirtualMachineReadsThem) {
    // The lambdas capture nothing, so they convert to plain function pointers. In the LinkPTTN
    // case the last word is 3 << 10 | (0x7FF & 0x3FF), which is 0x0C00 | 0x03FF = 0x0FFF.
    struct Case {
        const char* name;
        void (*make)(_NV_CMD&);
        const char* bytes;
    } cases[] = {
        {"GPRM2 = 1", [](_NV_CMD& c) { UDVDCmd::Set(c, 0x1100, 2, 1); }, "71 00 00 02 00 01 00 00"},
        {"GPRM0 += 1", [](_NV_CMD& c) { UDVDCmd::Set(c, 0x1300, 0, 1); }, "73 00 00 00 00 01 00 00"},
        {"if GPRM0 > 7 then GPRM0 = 1", [](_NV_CMD& c) { UDVDCmd::CompareSet(c, 0xD0, 0, 7, 0x1100, 0, 1); },
         "71 D0 00 00 00 01 00 07"},
        {"if GPRM0 == GPRM4 then JumpTT 3", [](_NV_CMD& c) { UDVDCmd::CompareJumpTT(c, 0x20, 0, 4, 3); },
         "30 22 00 00 00 03 00 04"},
        {"if GPRM2 <= 5 then LinkCN 5", [](_NV_CMD& c) { UDVDCmd::CompareLink(c, 0xE0, 2, 5, 7, 5, 0); },
         "20 E7 00 02 00 05 00 05"},
        {"LinkPGCN 3", [](_NV_CMD& c) { UDVDCmd::Link(c, 4, 3, 0); }, "20 04 00 00 00 00 00 03"},
        {"JumpTT 3", [](_NV_CMD& c) { UDVDCmd::JumpTT(c, 3); }, "30 02 00 00 00 03 00 00"},
        {"JumpSS VMGM PGC 1", [](_NV_CMD& c) { UDVDCmd::JumpSS(c, 0xC0, 0, 1); }, "30 06 00 01 00 C0 00 00"},
        {"CallSS VMGM PGC 2", [](_NV_CMD& c) { UDVDCmd::CallSS(c, 0xC0, 1, 2); }, "30 08 00 02 01 C0 00 00"},
        {"GPRM1 = 32767; LinkPGCN 1", [](_NV_CMD& c) { UDVDCmd::SetLink(c, 0x1100, 1, 0x7FFF, 4, 1, 0); },
         "71 04 00 01 7F FF 00 01"},
        {"LinkPTTN keeps ten bits, the button the top six",
         [](_NV_CMD& c) { UDVDCmd::Link(c, 5, 0x7FF, 3); }, "20 05 00 00 00 00 0F FF"},
        {"an unknown link writes the first word only", [](_NV_CMD& c) { UDVDCmd::Link(c, 9, 5, 3); },
         "20 09 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        _NV_CMD cmd;
        // The filler makes a byte the encoder leaves unwritten show up as EE, so the zeros in the
        // expected strings must really have been written.
        std::fill(std::begin(cmd.bytes), std::end(cmd.bytes), 0xEE);
        c.make(cmd);
        EXPECT_EQ(Hex(cmd), c.bytes) << c.name;
    }
    _NV_CMD cmd;
    // Gives Nop nonzero bytes to clear.
    UDVDCmd::JumpTT(cmd, 5);
    UDVDCmd::Nop(cmd);
    EXPECT_EQ(Hex(cmd), "00 00 00 00 00 00 00 00");
}

TEST(DVDProgramChains, LengthsFollowTheirParts) {
    CDVDTitleInfo menu = TitleOfCells(1, 10, 36036);
    {
        // With no commands and no cells only the fixed 236-byte header is left; the offsets below
        // build on that size.
        PGCI empty(nullptr);
        EXPECT_EQ(empty.GetLength(), 236u);
    }
    {
        PGCI firstPlay(nullptr);
        CXPGCI(firstPlay, menu, CXPGCI::kFirstPlay, 0, true).CreateFP_PGCI(100);
        const auto b = Bytes(firstPlay);
        // 236 for the header, 8 for the head of the command table and 4 * 8 for its commands make
        // 276. The word at 0xE4 is the table's offset, so the commands themselves start at 236 + 8
        // = 244.
        ASSERT_EQ(b.size(), 276u);
        EXPECT_EQ(b[0xE4] << 8 | b[0xE5], 236);
        // The table stores its last byte, not its length: 8 + 4 * 8 - 1 = 39.
        EXPECT_EQ(b[236 + 6] << 8 | b[236 + 7], 39);
        // Three register settings (GPRM0 = 0, GPRM1 = 0, GPRM2 = 1) come before the jump to the
        // manager's chain 1, since nothing after a jump taken would run.
        const unsigned char expected[4][8] = {{0x71, 0, 0, 0, 0, 0, 0, 0},
                                              {0x71, 0, 0, 1, 0, 0, 0, 0},
                                              {0x71, 0, 0, 2, 0, 1, 0, 0},
                                              {0x30, 0x06, 0, 1, 0, 0xC0, 0, 0}};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::equal(expected[i], expected[i] + 8, b.begin() + 244 + 8 * i)) << "command " << i;
        EXPECT_EQ(U32(b, 8), 0x01FFFFEFu);
    }
    {
        PGCI start(nullptr);
        CXPGCI(start, menu, CXPGCI::kManagerMenu, 2, true).CreatePGCIStartTitle(1, 1);
        // 268 - 236 leaves 32 bytes, the size of a command table with three commands (8 + 3 * 8).
        EXPECT_EQ(start.GetLength(), 268u);
    }
    {
        PGCI blank(nullptr);
        CXPGCI(blank, menu, CXPGCI::kManagerMenu, 1, false).CreatePGCIBlankMenu(2, 0);
        EXPECT_EQ(blank.commands.preCount, 8);
        EXPECT_EQ(blank.commands.postCount, 1);
        // Pre and post commands share one table: 8 + (8 + 1) * 8 = 80.
        EXPECT_EQ(blank.commands.GetLength(), 80u);
        // One cell: its program map is one byte and one of padding.
        EXPECT_EQ(blank.programMap.GetLength(), 2u);
    }
}

TEST(DVDProgramChains, TitlesReturnToTheMenuAndStillsAreClamped) {
    CDVDTitleInfo title = TitleOfCells(3, 100, 90000);
    // With nextTitle at 100 the chain ends in a call to the manager's menu instead of a jump to
    // another title.
    title.nextTitle = 100;
    title.separateVOBs = 1;
    // A still time has one byte in the table, so 300 must come out as 255 and -4 as 0.
    title.cells[0].stillTime = 300;
    title.cells[1].stillTime = -4;
    PGCI chain(nullptr);
    CXPGCI(chain, title, CXPGCI::kTitle, 1, false).CreatePGCITitle(2, 1);
    // The post commands follow the pre commands in one list, so index preCount is the first of
    // them.
    const _NV_CMD& post = chain.commands.commands[chain.commands.preCount];
    EXPECT_EQ(Hex(post), "30 08 00 01 01 C0 00 00");
    ASSERT_EQ(chain.cellPlayback.cells.size(), 3u);
    EXPECT_EQ(chain.cellPlayback.cells[0].stillTime, 255);
    EXPECT_EQ(chain.cellPlayback.cells[1].stillTime, 0);
    // With separateVOBs set each cell is a VOB of its own: the VOB ids run 1, 2, 3, the cell id
    // stays 1, and the clock is marked as starting anew at each.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(chain.cellPlayback.cells[k].stcDiscontinuity, 1) << k;
        EXPECT_EQ(chain.cellPositions.cells[k].vobId, k + 1) << k;
        EXPECT_EQ(chain.cellPositions.cells[k].cellId, 1) << k;
    }
    // Three programs: three entry cells and one byte of padding.
    EXPECT_EQ(Bytes(chain.programMap), (std::vector<unsigned char>{1, 2, 3, 0}));
}

TEST(DVDInformationFiles, TablesStartOnTheirSectors) {
    VTSI vtsi(nullptr, 1);
    vtsi.chapters.titles.push_back({{1, 1}, {1, 2}});
    // 8 bytes of header and one 4-byte offset for the single title make 12, then 4 for each of its
    // two chapters.
    EXPECT_EQ(vtsi.chapters.GetLength(), 12u + 4 * 2);
    CDVDTitleInfo title = TitleOfCells(2, 100, 90000 * 700);
    auto* pointer = new PGCI_SRP(&vtsi.chains, 0);
    pointer->entry = 1;
    pointer->titleNumber = 1;
    CXPGCI(vtsi.chains.Add(pointer), title, CXPGCI::kTitle, 1, false).CreatePGCITitle(1, 1);
    // Even a map without entries makes the time map table present, so it takes a sector.
    vtsi.timeMaps.maps.emplace_back();
    const auto b = Bytes(vtsi);
    EXPECT_EQ(b.size() % 2048, 0u);
    // These words are sector numbers counted from the start of the file. Sector 0 holds the main
    // table itself, so 0 can stand for an absent table.
    EXPECT_EQ(U32(b, 0xC8), 1u);  // chapters
    EXPECT_EQ(U32(b, 0xCC), 2u);  // program chains
    EXPECT_EQ(U32(b, 0xD0), 0u);  // no menu chains
    EXPECT_EQ(U32(b, 0xD4), 3u);  // the time map, present with an empty map
    EXPECT_EQ(U32(b, 0xD8), 0u);
    EXPECT_EQ(U32(b, 0x80), 2047u);
    // The title form's pointer: entry flag and title 1.
    EXPECT_EQ(b[2 * 2048 + 8], 0x81);
}

TEST(DVDInformationFiles, ManagerTableEndsAfterTheFirstPlayChain) {
    VMGI vmgi(nullptr);
    CDVDTitleInfo menu = TitleOfCells(1, 10, 36036);
    CXPGCI(vmgi.mat.firstPlay, menu, CXPGCI::kFirstPlay, 0, true).CreateFP_PGCI(100);
    const auto b = Bytes(vmgi);
    // The first play chain starts at 0x400 = 1024 and is 276 bytes long, so its last byte is 1299.
    // That still fits in sector 0, which puts the attribute table on sector 1.
    EXPECT_EQ(U32(b, 0x80), 1023u + 276u);
    EXPECT_EQ(U32(b, 0x84), 0x400u);
    EXPECT_EQ(U32(b, 0xCC), 0u);     // no parental table
    EXPECT_EQ(U32(b, 0xD0), 1u);     // the title-set attributes, always present
    EXPECT_EQ(b.size(), 2u * 2048);  // manager table and the attribute table
}

TEST(DVDInformationFiles, TextOffsetsMoveAsPointersAreAdded) {
    TXTDT_LU unit(nullptr);
    unit.AddTitle();
    const unsigned char name[] = {'A', 'b', 'c'};
    unit.texts.AddText(name, 3, 0x30);
    unit.AddTitle();
    // The texts start at 204 with a 4-byte head, then 4 bytes a pointer. The first title's pointer
    // is at 208, the name's at 212 and the second title's at 216. The name's text began at 4 + 2 *
    // 4 = 12 until the third pointer pushed it to 4 + 3 * 4 = 16.
    const auto b = Bytes(unit);
    EXPECT_EQ(b[4] << 8 | b[5], 208);
    EXPECT_EQ(b[6] << 8 | b[7], 216);
    // The name's pointer (the second) now points 16 bytes into the texts.
    EXPECT_EQ(b[204 + 4 + 4 + 2] << 8 | b[204 + 4 + 4 + 3], 16);
    EXPECT_EQ(unit.texts.GetTextCount(), 1u);
    TXTDT texts(nullptr);
    // An empty text may come with a null pointer; it still takes its 4-byte pointer and one byte
    // of text.
    texts.AddText(nullptr, 0, 0x30);
    EXPECT_EQ(texts.GetLength(), 4u + 4 + 1);
    std::vector<unsigned char> big(31999, 'x');
    EXPECT_THROW(texts.AddText(big.data(), big.size(), 0x30), LException);
}

TEST(DVDClock, PlaybackTimesAreBCDWithTheirRate) {
    // 3661 seconds are 1:01:01. At 25 frames a second a frame is 3600 ticks, and the last byte
    // joins the rate bits 0x40 with the BCD frame count 0x12 to 0x52.
    EXPECT_EQ(UNavPack::SystemClockToPTime(90000UL * 3661 + 3600 * 12, 1), 0x01010152u);
    EXPECT_EQ(UNavPack::PTimeToSystemClock(0x01010152), 90000UL * 3661 + 3600 * 12);
    // Here a frame is 3003 ticks and the rate bits are 0xC0, giving 0xD2. The way back counts
    // whole seconds as 90000 ticks and only the frames as 3003: 90000 * 3661 + 12 * 3003 =
    // 329526036, so this rate does not round-trip exactly.
    EXPECT_EQ(UNavPack::SystemClockToPTime(3003UL * (30 * 3661 + 12), 0), 0x010101D2u);
    EXPECT_EQ(UNavPack::PTimeToSystemClock(0x010101D2), 329526036u);
}

TEST(DVDNavigationPacks, AStillPictureCellSearchesNowhere) {
    NV_PCK_Info records[2] = {};
    records[0].sectorCount = 5;
    records[0].videoStartTime = 21211;
    records[0].sequenceEndTime = 21211 + 3600;
    records[1].startSector = 5;
    records[1].videoStartTime = 21211 + 36000;
    std::vector<unsigned char> sector(2048);
    // The callback copies what it is handed into the one sector buffer, so a later call overwrites
    // an earlier one.
    UNavPack::GenerateNavPacks(
        2, records, 1, [](void* s, unsigned long, void* out) { std::memcpy(out, s, 2048); }, sector.data(), 3,
        nullptr);
    EXPECT_TRUE(UNavPack::IsNavPack(sector.data()));
    EXPECT_EQ(sector[1055] << 8 | sector[1056], 3);  // the VOB is the cell
    EXPECT_EQ(sector[1058], 1);
    // Of the 42 search words, 0x3FFFFFFF means no target. The first and the last carry the top bit
    // as well, which makes them 0xBFFFFFFF.
    EXPECT_EQ(U32(sector, 1265), 0xBFFFFFFFu);
    for (int w = 1; w < 41; ++w) EXPECT_EQ(U32(sector, 1265 + 4 * size_t(w)), 0x3FFFFFFFu) << w;
    EXPECT_EQ(U32(sector, 1265 + 4 * 41), 0xBFFFFFFFu);
}

TEST(DVDNavigationPacks, AShortVOBUAbsorbsTheNext) {
    NV_PCK_Info r[4] = {};
    // The first VOBU lasts 27000 ticks (0.3 s) and the others start 45000 apart. Joined with the
    // second it lasts 72000 ticks and has 10 + 10 sectors; the absorbed record is marked by cell
    // number 0.
    const SInt64 times[4] = {1000, 1000 + 27000, 1000 + 27000 + 45000, 1000 + 27000 + 90000};
    for (int i = 0; i < 4; ++i) {
        r[i].startSector = 10 * i;
        r[i].sectorCount = 10;
        r[i].videoStartTime = times[i];
        r[i].scr = 100 * i;
    }
    UNavPack::FixNavPackInfos(4, r, 1, 1);
    EXPECT_EQ(r[0].sectorCount, 20);
    EXPECT_EQ(r[1].cellNumber, 0);
    EXPECT_EQ(r[2].cellNumber, 1);
}

TEST(DVDMenus, SubpicturesAndMenuSectorsHaveTheirSizes) {
    std::vector<unsigned char> out(4096);
    EXPECT_EQ(CSubpicture::CreateBlankSubpicture(out.data(), 1), 1184u);
    EXPECT_EQ(CSubpicture::CreateBlankSubpicture(out.data(), 0), 996u);
    // The word at offset 12 counts from itself to the end: 996 - 12 = 984.
    EXPECT_EQ(out[12] << 8 | out[13], 984);

    // 3000 bytes need two sectors, 2012 in the first and 988 in the second, so the sector number
    // goes from 5 to 7 and the clock moves on by two sectors.
    std::vector<unsigned char> picture(3000, 0x55), sectors(3 * 2048);
    SInt64 clock = 0;
    EXPECT_EQ(UDVDMenu::MuxVideoFrame(sectors.data(), sectors.size(), picture.data(), picture.size(), 5, clock, 21211),
              7u);
    EXPECT_EQ(clock, 2 * SInt64(UDVDMenu::kSectorClockTicks));
    // The second sector: 988 bytes of payload, then a padding packet of 1037.
    const unsigned char* second = sectors.data() + 2048;
    // The length field counts what follows it: three more header bytes and the payload. 23 + 988 +
    // 1037 fills the 2048 bytes, and the padding packet's own length leaves out its first 6 bytes.
    EXPECT_EQ(second[18] << 8 | second[19], 3 + 988);
    EXPECT_EQ(U32(std::vector<unsigned char>(second + 23 + 988, second + 23 + 988 + 4), 0), 0x1BEu);
    EXPECT_EQ(second[23 + 988 + 4] << 8 | second[23 + 988 + 5], 1037 - 6);

    // Rect lists top, left, bottom, right. Width goes from 640 to 720, so 200 becomes 225 and 300
    // becomes 337.5, rounded up to 338; the height stays at 480.
    Rect r{100, 200, 150, 300};
    UDVDMenu::ScaleRectToDVD(r, false, Rect{0, 0, 480, 640});
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.left, 225);
    EXPECT_EQ(r.bottom, 150);
    EXPECT_EQ(r.right, 338);
}
