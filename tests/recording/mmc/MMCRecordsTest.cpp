/*
 * Checks the records that lay named fields over the raw bytes of drive replies and parameter
 * pages. Most tests put chosen bytes at chosen offsets and read them back through the accessors;
 * the others set fields and look at the bytes. Neighbouring fields get different values where
 * possible, so that a wrong offset, shift or mask shows. No drive is involved.
 */
#include "src/recording/mmc/MMCRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Builds a record from pairs of offset and value. Clear comes first so that the bytes not listed
// are zero; the offsets are not checked against the size of the record.
template <typename Record> Record Filled(std::initializer_list<std::pair<int, int>> bytes) {
    Record r;
    r.Clear();
    for (auto [at, value] : bytes)
        r.bytes[at] = UInt8(value);
    return r;
}

// Byte 2 packs three fields: 0x1D is 1 1101 in binary, giving the erasable bit, then 11 for the
// session state 3, then 01 for an incomplete disc. The length of 32 leaves out its own two bytes,
// which makes up the 34 (0x22) that READ DISC INFORMATION asks for.
TEST(MMCRecords, DiscInformation) {
    auto disc = Filled<tDiscInformationBlock>({{0, 0x00}, {1, 0x20}, {2, 0x1D}, {3, 1}, {4, 2}, {5, 3}, {6, 4},
                                              {7, 0x02}, {8, 0x20}, {12, 0xDE}, {15, 0x01}, {17, 97}, {18, 34},
                                              {19, 25}, {21, 79}, {22, 59}, {23, 74}, {24, 'B'}, {32, 7}, {33, 1}});
    EXPECT_EQ(disc.Length(), 32);
    EXPECT_TRUE(disc.IsErasable());
    EXPECT_EQ(disc.LastSessionState(), 3);
    EXPECT_EQ(disc.DiscStatus(), tDiscInformationBlock::kDiscIncomplete);
    EXPECT_EQ(disc.FirstTrack(), 1);
    EXPECT_EQ(disc.NumSessions(), 2);
    EXPECT_EQ(disc.FirstTrackInLastSession(), 3);
    EXPECT_EQ(disc.LastTrackInLastSession(), 4);
    EXPECT_EQ(disc.BackgroundFormatStatus(), 2);
    EXPECT_EQ(disc.DiscType(), 0x20);
    // Four bytes from offset 12, big-endian; the high first byte also shows that the value stays
    // unsigned.
    EXPECT_EQ(disc.DiscIdentification(), 0xDE000001u);
    // The two times start at offsets 17 and 21, one byte past the four-byte groups that hold them,
    // as minute, second and frame.
    EXPECT_EQ(disc.LeadInStart()[0], 97);
    EXPECT_EQ(disc.LeadInStart()[2], 25);
    EXPECT_EQ(disc.LastPossibleLeadOutStart()[1], 59);
    EXPECT_EQ(disc.BarCode()[0], 'B');
    EXPECT_EQ(disc.DiscApplicationCode(), 7);
    EXPECT_EQ(disc.NumOPCTables(), 1);
}

// Byte 5, 0x34, is damaged (0x20), copy (0x10) and track mode 4. Byte 6, 0xC1, is reserved (0x80),
// blank (0x40) and data mode 1, with the packet bit 0x20 clear. The two low bits of byte 7 say
// whether the addresses further on are valid.
TEST(MMCRecords, TrackInformation) {
    auto track = Filled<tTrackInformationBlock>({{1, 26}, {2, 2}, {3, 1}, {5, 0x34}, {6, 0xC1}, {7, 0x03},
                                                {10, 0x2E}, {11, 0xFE}, {12, 0xFF}, {13, 0xFF}, {14, 0xFF},
                                                {15, 0x6A}, {18, 0x01}, {23, 16}, {26, 0x12}, {27, 0x34}});
    EXPECT_EQ(track.Length(), 26);
    EXPECT_EQ(track.TrackNumber(), 2);
    EXPECT_EQ(track.SessionNumber(), 1);
    EXPECT_TRUE(track.IsDamaged());
    EXPECT_TRUE(track.IsCopy());
    EXPECT_EQ(track.TrackMode(), 4);
    EXPECT_TRUE(track.IsReservedTrack());
    EXPECT_TRUE(track.IsBlank());
    EXPECT_FALSE(track.IsPacket());
    EXPECT_EQ(track.DataMode(), 1);
    EXPECT_TRUE(track.LastRecordedAddressValid());
    EXPECT_TRUE(track.NextWritableAddressValid());
    EXPECT_EQ(track.TrackStart(), 0x2EFE);
    // Addresses are signed: FF FF FF 6A is -150, the start of the pregap before sector 0 of a
    // disc.
    EXPECT_EQ(track.NextWritableAddress(), -150);
    EXPECT_EQ(track.FreeBlocks(), 0x100);
    EXPECT_EQ(track.FixedPacketSize(), 16);
    EXPECT_EQ(track.TrackSize(), 0x1234);
}

// The loading mechanism is the top three bits of byte 6, so 0x29 gives 1, the tray. Speeds and
// buffer size are big-endian pairs: 0x1B90 is 7056, 0x0B00 is 2816 and 0x0580 is 1408, half the
// maximum.
TEST(MMCRecords, CapabilitiesPage) {
    // 16x writing (2816 kB/s), 40x reading, a 2 MiB buffer, tray, BUF.
    auto page = Filled<tCDCapabilitiesAndStatusPage>({{0, 0x2A}, {1, 20}, {3, 0x07}, {4, 0x80}, {6, 0x29},
                                                      {8, 0x1B}, {9, 0x90}, {12, 0x08}, {13, 0x00}, {18, 0x0B},
                                                      {19, 0x00}, {20, 0x05}, {21, 0x80}});
    EXPECT_EQ(page.PageCode(), 0x2A);
    EXPECT_TRUE(page.WritesCDR());
    EXPECT_TRUE(page.WritesCDRW());
    EXPECT_TRUE(page.CanTestWrite());
    EXPECT_TRUE(page.HasBufferUnderrunProtection());
    EXPECT_EQ(page.LoadingMechanism(), tCDCapabilitiesAndStatusPage::kTrayLoading);
    EXPECT_EQ(page.MaxReadSpeed(), 7056);
    EXPECT_EQ(page.BufferSize(), 2048);
    EXPECT_EQ(page.MaxWriteSpeed(), 2816);
    EXPECT_EQ(page.CurrentWriteSpeed(), 1408);
}

// A page is read from the drive, changed and sent back, so a setter must leave the other bits of
// its byte alone. Byte 2 goes from 0x21 to 0x72: 0x40 for underrun protection, 0x20 kept, 0x10 for
// the test write and 2 for the write type. Byte 3 goes from 0x14 to 0xD6: 3 in the top two bits,
// 0x10 kept and track mode 6.
TEST(MMCRecords, WriteParametersPageKeepsTheFieldsItDoesNotSet) {
    auto page = Filled<tWriteParametersPage>({{0, 0x85}, {1, 0x32}, {2, 0x21}, {3, 0x14}, {4, 0x08}});
    page.SetBufferUnderrunFree(true);
    page.SetTestWrite(true);
    page.SetWriteType(tWriteParametersPage::kSessionAtOnce);
    page.SetMultiSession(3);
    page.SetTrackMode(6);
    page.SetDataBlockType(13);
    page.SetSessionFormat(0x20);
    page.SetAudioPauseLength(150);
    // Byte 0 was 0x85; the top bit is not part of the page code.
    EXPECT_EQ(page.PageCode(), 0x05);
    EXPECT_EQ(page.bytes[2], 0x72) << "LS_V kept";
    EXPECT_EQ(page.bytes[3], 0xD6) << "Copy kept";
    EXPECT_EQ(page.bytes[4], 0x0D);
    EXPECT_EQ(page.bytes[8], 0x20);
    EXPECT_EQ(page.bytes[14], 0);
    EXPECT_EQ(page.bytes[15], 150);
    page.SetBufferUnderrunFree(false);
    page.SetTestWrite(false);
    // 0x72 without 0x40 and 0x10: switching the flags off leaves the write type and the kept bit
    // as they were.
    EXPECT_EQ(page.bytes[2], 0x22);
    EXPECT_TRUE(page.Copy());
    EXPECT_FALSE(page.FixedPacket());
}

// The length in byte 3 divided by four gives the count: 12 makes 3, and 255 makes 63 with the
// remainder dropped. Descriptor i starts at 4 + 4 * i, with its current flag in the third byte.
TEST(MMCRecords, ProfileListIsBoundedByTheRecord) {
    auto list = Filled<tProfileList>({{3, 12}, {4, 0x00}, {5, 0x09}, {6, 0x01}, {8, 0x00}, {9, 0x0A},
                                      {12, 0x00}, {13, 0x1A}});
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Profile(0), 0x09);
    EXPECT_TRUE(list.IsCurrent(0));
    EXPECT_FALSE(list.IsCurrent(1));
    EXPECT_EQ(list.Profile(2), 0x1A);
    list.bytes[3] = 0xFF; // claims 63 descriptors; 64 fit
    EXPECT_EQ(list.Count(), 63);
    EXPECT_LE(list.Count(), tProfileList::kCapacity);
}

TEST(MMCRecords, WriteSpeedDescriptorsAndCapacities) {
    tWriteSpeedData data;
    data.Clear();
    // The second descriptor, past the 8-byte header and one entry of 16; the first stays zero, so
    // reading the wrong one would fail.
    UInt8* d = data.bytes + 8 + 16;
    d[0] = 0x1B; // WRC 3, Exact, MRW
    WriteBE32(d + 4, 2295103);
    WriteBE32(d + 8, 11080);
    WriteBE32(d + 12, 5540);
    tWriteSpeedDescriptor second = data.Descriptor(1);
    EXPECT_EQ(second.WriteRotationControl(), 3);
    EXPECT_FALSE(second.RestoreDefaults());
    EXPECT_TRUE(second.Exact());
    EXPECT_TRUE(second.MountRainier());
    EXPECT_EQ(second.EndAddress(), 2295103u);
    EXPECT_EQ(second.ReadSpeed(), 11080u);
    EXPECT_EQ(second.WriteSpeed(), 5540u);
    // 8 + 25 * 16, the room that the GET PERFORMANCE command for write speeds asks the drive to
    // fill.
    EXPECT_EQ(sizeof data.bytes, 408u);

    tCapacityData capacities;
    capacities.Clear();
    capacities.bytes[3] = 0xFF; // the longest list: 31 whole descriptors
    EXPECT_EQ(capacities.Count(), 31);
    // 16 bytes are two descriptors of eight, at offsets 4 and 12. In the second, the block count
    // takes bytes 12 to 15, the format type the upper six bits of byte 16, hence the shift by 2,
    // and the parameter the three bytes after it.
    capacities.bytes[3] = 16;
    WriteBE32(capacities.bytes + 12, 2295104);
    capacities.bytes[16] = 0x26 << 2;
    capacities.bytes[19] = 1;
    EXPECT_EQ(capacities.Count(), 2);
    EXPECT_EQ(capacities.Descriptor(1).NumBlocks(), 2295104u);
    EXPECT_EQ(capacities.Descriptor(1).FormatType(), 0x26);
    EXPECT_EQ(capacities.Descriptor(1).TypeDependentParameter(), 1u);
}

// Both low bits of byte 5 are set, since an open tray and a present medium are reported
// independently of each other.
TEST(MMCRecords, MediaEventsAndStreaming) {
    auto event = Filled<tMediaEventStatus>({{4, 0x02}, {5, 0x03}});
    EXPECT_EQ(event.EventCode(), 2);
    EXPECT_TRUE(event.MediaPresent());
    EXPECT_TRUE(event.TrayOpen());

    tStreamingPerformanceDescriptor streaming;
    streaming.Clear();
    streaming.SetFlags(2, true, true, false);
    streaming.SetWriteTime(1000);
    // Rotation control 2 shifted left by three is 0x10, the two true flags add 0x04 and 0x02, and
    // the false one leaves bit 0 clear.
    EXPECT_EQ(streaming.bytes[0], 0x16);
    // 1000 is 0x03E8, big-endian in the last bytes of the descriptor, whose 28 bytes are the 0x1C
    // sent by SET STREAMING.
    EXPECT_EQ(streaming.bytes[26], 0x03);
    EXPECT_EQ(streaming.bytes[27], 0xE8);
}

} // namespace
