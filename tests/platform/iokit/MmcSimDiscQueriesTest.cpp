// The emulated recorder's account of its disc: READ TOC in all formats,
// READ DISC INFORMATION and READ TRACK INFORMATION, decoded field by field.
#include "MmcSimTestSupport.h"

#include "base/Endian.h"

namespace {

// Two closed sessions, the disc left open: an audio and a data track, then
// one XA data track. Every track written track at once (2 run-out blocks).
constexpr UInt32 kTrack2 = 1000 + 2 + 150 + 75;    // after the audio track, kind changes
// Worked out, track 2 starts at block 1227, session 1 ends at 1529, track 3 starts at 12929,
// session 2 ends at 13331 and the next track would start at 20231.
constexpr UInt32 kSession1End = kTrack2 + 300 + 2; // lead-out of session 1
constexpr UInt32 kTrack3 = kSession1End + 11400;   // lead-out 6750, lead-in 4500, pregap
constexpr UInt32 kSession2End = kTrack3 + 400 + 2; // lead-out of session 2
constexpr UInt32 kNextTrack = kSession2End + 6900; // lead-out 2250, lead-in 4500, pregap
// The last possible lead-out, 79:59:74, as a block: (79 × 60 + 59) × 75 + 74 − 150 = 359849.
constexpr UInt32 kCapacity = 359849;

// Builds the layout text for MakeDisc. The state applies to session 2 alone; session 1 stays
// closed, so one layout serves the closed, open and final discs. The 32 after the second state is
// 0x20, which the full TOC test finds again as the XA disc type.
std::string TwoSessions(const char* lastState = "closed") {
    return "session 1 closed 0\n"
           "track 1 0 1000 0 1 2 0 0\n"
           "track 2 " +
           std::to_string(kTrack2) +
           " 300 8 0 2 4 0\n"
           "session 2 " +
           lastState +
           " 32\n"
           "track 3 " +
           std::to_string(kTrack3) + " 400 10 0 2 4 0\n";
}

// Blocks from a binary minute, second and frame, as hosts count them.
SInt64 Block(const UInt8* msf) {
    SInt64 frames = (msf[0] * 60 + msf[1]) * 75 + msf[2];
    // Minutes from 90 up lie in the lead-in, before block 0, and count back from 100 minutes:
    // 97:26:66 is 438516 frames, less 450150 gives −11634.
    return msf[0] >= 90 ? frames - 450150 : frames - 150;
}

// One decimal digit in each half of the byte: 0x59 becomes 59. The PMA times need this; the full
// TOC times are read as binary.
int FromBcd(UInt8 value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

// One full TOC entry with both times already turned into blocks. pmin and psec are also kept raw,
// because points A0 and A1 carry a track number or disc type there instead of a time.
struct FullTocPoint {
    int session;
    UInt8 adr, point;
    SInt64 time, ptime;
    UInt8 zero, pmin, psec;
};

std::vector<FullTocPoint> DecodeFullToc(const std::vector<UInt8>& reply) {
    std::vector<FullTocPoint> points;
    // The length field does not count its own two bytes.
    EXPECT_EQ(ReadBE16(reply.data()), reply.size() - 2);
    // Entries of 11 bytes follow the 4-byte header; a shorter remainder at the end is not decoded.
    for (std::size_t at = 4; at + 11 <= reply.size(); at += 11) {
        const UInt8* d = reply.data() + at;
        points.push_back({d[0], UInt8(d[1] >> 4), d[3], Block(d + 4), Block(d + 8), d[7], d[8], d[9]});
    }
    return points;
}

// The session is part of the key, since points such as A0 occur once in each session. Returns null
// when there is no match, and otherwise a pointer into the vector, good only while that vector
// lives unchanged.
const FullTocPoint* Find(const std::vector<FullTocPoint>& points, int session, UInt8 point) {
    for (const FullTocPoint& entry : points)
        if (entry.session == session && entry.point == point) return &entry;
    return nullptr;
}

} // namespace

TEST_F(MmcSimTest, FormattedTocListsTracksAndLeadOutInBlocksOrTimes) {
    auto drive = MakeDisc(MmcSimMedium::CDR, TwoSessions());
    std::vector<UInt8> toc = Ask(*drive, {0x43, 0, 0, 0, 0, 0, 1, 0x08, 0, 0});
    // A 4-byte header and four descriptors of 8 bytes: three tracks and the lead-out.
    ASSERT_EQ(toc.size(), 4u + 4 * 8);
    EXPECT_EQ(ReadBE16(toc.data()), toc.size() - 2);
    EXPECT_EQ(toc[2], 1);
    EXPECT_EQ(toc[3], 3);
    const UInt32 starts[] = {0, kTrack2, kTrack3, kSession2End};
    const UInt8 numbers[] = {1, 2, 3, 0xAA};
    // The high half is the ADR, 1; the low half is the control, 4 for data. The lead-out repeats
    // the control of the last track.
    const UInt8 controls[] = {0x10, 0x14, 0x14, 0x14};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(toc[4 + 8 * i + 1], controls[i]) << i;
        EXPECT_EQ(toc[4 + 8 * i + 2], numbers[i]) << i;
        EXPECT_EQ(ReadBE32(toc.data() + 4 + 8 * i + 4), starts[i]) << i;
    }

    // Bit 1 of byte 1 asks for times instead of block numbers, and byte 6 names the first track
    // wanted.
    std::vector<UInt8> msf = Ask(*drive, {0x43, 0x02, 0, 0, 0, 0, 2, 0x08, 0, 0});
    ASSERT_EQ(msf.size(), 4u + 3 * 8) << "from track 2 on";
    EXPECT_EQ(msf[6], 2);
    // The descriptor starts at byte 4 and its address at byte 8, whose first byte is unused, so
    // the minute is byte 9.
    EXPECT_EQ(Block(msf.data() + 9), SInt64(kTrack2));
    std::vector<UInt8> leadOut = Ask(*drive, {0x43, 0, 0, 0, 0, 0, 0xAA, 0x08, 0, 0});
    ASSERT_EQ(leadOut.size(), 12u);
    EXPECT_EQ(ReadBE32(leadOut.data() + 8), kSession2End);
    // Track 4 does not exist yet, although the disc is still open for it.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x43, 0, 0, 0, 0, 0, 4, 0x08, 0, 0}, &leadOut)),
              (std::vector<UInt8>{5, 0x24, 0}));

    // Format 1 gives the session summary: the first track of the last complete session and where
    // it starts.
    std::vector<UInt8> session = Ask(*drive, {0x43, 0, 1, 0, 0, 0, 0, 0, 12, 0});
    ASSERT_EQ(session.size(), 12u);
    EXPECT_EQ(ReadBE16(session.data()), 10);
    EXPECT_EQ(session[3], 2) << "last complete session";
    EXPECT_EQ(session[6], 3);
    EXPECT_EQ(ReadBE32(session.data() + 8), kTrack3);
}

TEST_F(MmcSimTest, FullTocGivesEverySessionItsPointsAndTheNextSessionInB0) {
    auto drive = MakeDisc(MmcSimMedium::CDR, TwoSessions());
    std::vector<FullTocPoint> points = DecodeFullToc(Ask(*drive, {0x43, 0x02, 2, 0, 0, 0, 1, 0x08, 0, 0}));
    ASSERT_EQ(points.size(), 2u * 3 + 3 + 2 + 1) << "A0-A2 twice, three tracks, B0 twice, C0";
    EXPECT_EQ(Find(points, 1, 0xA0)->pmin, 1);
    EXPECT_EQ(Find(points, 1, 0xA0)->psec, 0x00) << "CD-DA or CD-ROM";
    EXPECT_EQ(Find(points, 1, 0xA1)->pmin, 2);
    // For A2 the second time is the session's lead-out; for a track's point it is the track's
    // start.
    EXPECT_EQ(Find(points, 1, 0xA2)->ptime, SInt64(kSession1End));
    EXPECT_EQ(Find(points, 1, 2)->ptime, SInt64(kTrack2));
    EXPECT_EQ(Find(points, 2, 0xA0)->pmin, 3);
    EXPECT_EQ(Find(points, 2, 0xA0)->psec, 0x20) << "CD-ROM XA";
    EXPECT_EQ(Find(points, 2, 0xA2)->ptime, SInt64(kSession2End));
    EXPECT_EQ(Find(points, 2, 3)->ptime, SInt64(kTrack3));

    // B0: the next program area (its first track's pregap) and the last possible lead-out.
    ASSERT_NE(Find(points, 2, 0xB0), nullptr);
    EXPECT_EQ(Find(points, 2, 0xB0)->adr, 5);
    // Without the pregap's 150 blocks the area begins at 20081, not at the track's start of 20231.
    EXPECT_EQ(Find(points, 2, 0xB0)->time, SInt64(kNextTrack - 150));
    EXPECT_EQ(Find(points, 2, 0xB0)->ptime, SInt64(kCapacity));
    // For session 1 the next program area is the one session 2 already occupies: 12929 − 150 =
    // 12779.
    EXPECT_EQ(Find(points, 1, 0xB0)->time, SInt64(kTrack3 - 150));
    EXPECT_EQ(Find(points, 1, 0xC0)->ptime, -11634) << "the first lead-in, 97:26:66";
    EXPECT_EQ(Find(points, 2, 0xC0), nullptr);

    // In this format byte 6 is a session number, not a track number.
    std::vector<FullTocPoint> second = DecodeFullToc(Ask(*drive, {0x43, 0x02, 2, 0, 0, 0, 2, 0x08, 0, 0}));
    EXPECT_EQ(Find(second, 1, 0xA0), nullptr) << "from session 2 on";
    EXPECT_NE(Find(second, 2, 0xA0), nullptr);
}

TEST_F(MmcSimTest, FinalDiscHasNoB0AndAnOpenSessionIsNotInTheFullToc) {
    auto final = MakeDisc(MmcSimMedium::CDR, TwoSessions("final"));
    std::vector<FullTocPoint> points = DecodeFullToc(Ask(*final, {0x43, 0x02, 2, 0, 0, 0, 1, 0x08, 0, 0}));
    EXPECT_NE(Find(points, 1, 0xB0), nullptr);
    // Nothing can follow a final session, so it has no B0, while session 1 before it keeps its
    // own.
    EXPECT_EQ(Find(points, 2, 0xB0), nullptr);

    auto open = MakeDisc(MmcSimMedium::CDR, TwoSessions("open"));
    points = DecodeFullToc(Ask(*open, {0x43, 0x02, 2, 0, 0, 0, 1, 0x08, 0, 0}));
    EXPECT_EQ(Find(points, 2, 0xA0), nullptr);
    // The open session shows no points of its own, yet session 1 still tells where it begins.
    EXPECT_EQ(Find(points, 1, 0xB0)->time, SInt64(kTrack3 - 150));
}

TEST_F(MmcSimTest, PmaAtipAndCDTextFormats) {
    // Eighteen bytes in hexadecimal: 4 of pack header, 12 of text and 2 at the end. The layout
    // holds it twice to show that several packs come back.
    std::string pack = "8000000048656c6c6f20776f726c6400aabb";
    auto drive = MakeDisc(MmcSimMedium::CDRW, TwoSessions() + "cdtext " + pack + "\ncdtext " + pack + "\n");
    std::vector<UInt8> pma = Ask(*drive, {0x43, 0, 3, 0, 0, 0, 0, 0x08, 0, 0});
    ASSERT_EQ(pma.size(), 4u + 3 * 11);
    const UInt8* third = pma.data() + 4 + 2 * 11;
    EXPECT_EQ(third[3], 0x03);
    // The PMA gives its times in BCD, so they are converted before Block can count them.
    UInt8 start[3] = {UInt8(FromBcd(third[8])), UInt8(FromBcd(third[9])), UInt8(FromBcd(third[10]))};
    EXPECT_EQ(Block(start), SInt64(kTrack3));

    std::vector<UInt8> atip = Ask(*drive, {0x43, 0, 4, 0, 0, 0, 0, 0x08, 0, 0});
    ASSERT_EQ(atip.size(), 28u);
    EXPECT_EQ(ReadBE16(atip.data()), 26);
    EXPECT_EQ(atip[6] & 0x40, 0x40) << "rewritable";
    // The first lead-in's start, the same 97:26:66 that C0 gives in the full TOC; the next three
    // bytes checked are the last possible lead-out.
    EXPECT_EQ((std::vector<UInt8>(atip.begin() + 8, atip.begin() + 11)), (std::vector<UInt8>{97, 26, 66}));
    EXPECT_EQ((std::vector<UInt8>(atip.begin() + 12, atip.begin() + 15)), (std::vector<UInt8>{79, 59, 74}));

    std::vector<UInt8> text = Ask(*drive, {0x43, 0, 5, 0, 0, 0, 0, 0x08, 0, 0});
    ASSERT_EQ(text.size(), 4u + 2 * 18);
    EXPECT_EQ(ReadBE16(text.data()), 2 + 2 * 18);
    // The text starts after 4 bytes of reply header and 4 of pack header and runs for 11
    // characters.
    EXPECT_EQ(std::string(text.begin() + 8, text.begin() + 19), "Hello world");
    // The last byte of the second pack, at 4 + 18 + 17 = 39, shows that the pack is returned to
    // its end.
    EXPECT_EQ(text[4 + 18 + 17], 0xBB);

    auto plain = MakeDisc(MmcSimMedium::CDR, TwoSessions());
    EXPECT_EQ(Ask(*plain, {0x43, 0, 5, 0, 0, 0, 0, 0x08, 0, 0}).size(), 4u) << "no CD-Text: the header alone";
}

TEST_F(MmcSimTest, TocFormatsABlankCDOrADVDCannotGive) {
    auto blank = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> reply(64);
    for (UInt8 format : {0, 1, 2})
        EXPECT_EQ(KeyCodes(Send(*blank, {0x43, 0, format, 0, 0, 0, 0, 0, 64, 0}, &reply)),
                  (std::vector<UInt8>{5, 0x24, 0}))
            << int(format);
    // Unlike the formats above, an empty PMA is an answer and not an error: the header alone.
    EXPECT_EQ(Ask(*blank, {0x43, 0, 3, 0, 0, 0, 0, 0, 64, 0}).size(), 4u) << "an empty PMA";

    // Eight blocks of 2048 bytes make one track, so the lead-out falls on block 8.
    WriteFile("medium.bin", std::string(8 * 2048, 'x'));
    auto dvd = MakeDrive(MmcSimMedium::DVDROM);
    std::vector<UInt8> toc = Ask(*dvd, {0x43, 0, 0, 0, 0, 0, 1, 0, 64, 0});
    ASSERT_EQ(toc.size(), 20u);
    EXPECT_EQ(ReadBE32(toc.data() + 16), 8u) << "lead-out after the one track";
    for (UInt8 format : {2, 3, 4, 5})
        EXPECT_EQ(KeyCodes(Send(*dvd, {0x43, 0, format, 0, 0, 0, 0, 0, 64, 0}, &reply)),
                  (std::vector<UInt8>{5, 0x24, 0}))
            << int(format);
}

TEST_F(MmcSimTest, DiscInformationForBlankOpenAndFinishedDiscs) {
    struct Case {
        const char* name;
        MmcSimMedium medium;
        std::string layout;
        UInt8 byte2, sessions, firstInLast, lastInLast, discType;
        SInt64 leadIn;    // -1: none (FF FF FF FF)
        bool lastLeadOut; // the last possible lead-out shown
    };
    const Case cases[] = {
        {"blank CD-R", MmcSimMedium::CDR, "", 0x00, 1, 1, 1, 0xFF, -11634, true},
        {"blank CD-RW", MmcSimMedium::CDRW, "", 0x10, 1, 1, 1, 0xFF, -11634, true},
        {"two closed sessions", MmcSimMedium::CDR, TwoSessions(), 0x01, 3, 4, 4, 0x00,
         SInt64(kNextTrack) - 150 - 4500, true},
        {"second session open", MmcSimMedium::CDR, TwoSessions("open"), 0x05, 2, 3, 3, 0x00, -1, true},
        {"finished", MmcSimMedium::CDR, TwoSessions("final"), 0x0E, 2, 3, 3, 0x00, -1, false},
    };
    // In byte 2 the lowest two bits give the disc's state, the next two the last session's, and
    // bit 4 marks a rewritable disc: 0x05 is both incomplete, 0x0E both complete. After two closed
    // sessions the counts are 3 and 4, because the empty session to come and its first track are
    // included.
    for (const Case& c : cases) {
        auto drive = MakeDisc(c.medium, c.layout);
        std::vector<UInt8> info = Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0});
        ASSERT_EQ(info.size(), 34u) << c.name;
        EXPECT_EQ(ReadBE16(info.data()), 32) << c.name;
        EXPECT_EQ(info[2], c.byte2) << c.name;
        EXPECT_EQ(info[3], 1) << c.name;
        EXPECT_EQ(info[4], c.sessions) << c.name;
        EXPECT_EQ(info[5], c.firstInLast) << c.name;
        EXPECT_EQ(info[6], c.lastInLast) << c.name;
        EXPECT_EQ(info[8], c.discType) << c.name;
        // The lead-in's time stands in bytes 17 to 19, and all four bytes from 16 are FF when
        // there is none. After two closed sessions it is 20231 − 150 − 4500 = 15581.
        if (c.leadIn == -1)
            EXPECT_EQ(ReadBE32(info.data() + 16), 0xFFFFFFFFu) << c.name;
        else
            EXPECT_EQ(Block(info.data() + 17), c.leadIn) << c.name;
        if (c.lastLeadOut)
            EXPECT_EQ(Block(info.data() + 21), SInt64(kCapacity)) << c.name;
        else
            EXPECT_EQ(ReadBE32(info.data() + 20), 0xFFFFFFFFu) << c.name;
    }
}

TEST_F(MmcSimTest, TrackInformationByNumberBlockAndSession) {
    auto drive = MakeDisc(MmcSimMedium::CDR, TwoSessions());
    // Byte 1 says what the address means: 1 a track number, 0 a block, 2 a session.
    std::vector<UInt8> track = Ask(*drive, {0x52, 0x01, 0, 0, 0, 2, 0, 0, 28, 0});
    ASSERT_EQ(track.size(), 28u);
    EXPECT_EQ(track[2], 2);
    EXPECT_EQ(track[3], 1);
    EXPECT_EQ(track[5], 0x04) << "data track mode";
    EXPECT_EQ(track[6], 0x01) << "mode 1, not blank, not reserved";
    EXPECT_EQ(track[7] & 0x01, 0) << "no next writable address in a closed track";
    EXPECT_EQ(ReadBE32(track.data() + 8), kTrack2);
    EXPECT_EQ(ReadBE32(track.data() + 24), 302u) << "the run-out counts to the track";

    // Block 100 lies within the audio track, which begins at 0.
    std::vector<UInt8> audio = Ask(*drive, {0x52, 0x00, 0, 0, 0, 100, 0, 0, 28, 0});
    ASSERT_EQ(audio.size(), 28u);
    EXPECT_EQ(audio[2], 1);
    EXPECT_EQ(audio[6] & 0x0F, 0x0F) << "audio has no data mode";
    // 0x0430 is block 1072. Track 1 and its run-out end before 1002 and track 2 starts at 1227, so
    // the blocks between belong to track 2.
    EXPECT_EQ(Ask(*drive, {0x52, 0x00, 0, 0, 0x04, 0x30, 0, 0, 28, 0})[2], 2)
        << "block 1072 is track 2's pregap";
    EXPECT_EQ(Ask(*drive, {0x52, 0x02, 0, 0, 0, 2, 0, 0, 28, 0})[2], 3) << "session 2 begins with track 3";

    // Track 0xFF stands for the track that would be written next: here track 4 in session 3.
    std::vector<UInt8> next = Ask(*drive, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 36, 0});
    ASSERT_EQ(next.size(), 36u);
    EXPECT_EQ(ReadBE16(next.data()), 34);
    EXPECT_EQ(next[2], 4);
    EXPECT_EQ(next[3], 3);
    EXPECT_EQ(next[6] & 0xC0, 0xC0) << "reserved and blank";
    EXPECT_EQ(next[7] & 0x01, 1);
    EXPECT_EQ(ReadBE32(next.data() + 12), kNextTrack);
    // The free blocks leave out the two of run-out: 359849 − 20231 − 2 = 339616.
    EXPECT_EQ(ReadBE32(next.data() + 16), kCapacity - kNextTrack - 2);

    std::vector<UInt8> reply(28);
    EXPECT_EQ(KeyCodes(Send(*drive, {0x52, 0x01, 0, 0, 0, 9, 0, 0, 28, 0}, &reply)),
              (std::vector<UInt8>{5, 0x24, 0}));
}

TEST_F(MmcSimTest, TrackBeingWrittenIsTheInvisibleTrack) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> blank = Ask(*drive, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0});
    EXPECT_EQ(blank[2], 1);
    EXPECT_EQ(blank[6] & 0x40, 0x40);
    EXPECT_EQ(ReadBE32(blank.data() + 12), 0u);
    // The whole disc less the run-out: 359847 blocks.
    EXPECT_EQ(ReadBE32(blank.data() + 16), kCapacity - 2) << "the program adds the run-out back";

    std::vector<UInt8> blocks(3 * 2048, 1);
    // Writing three blocks from block 0 starts the track, so the next writable address moves from
    // 0 to 3.
    ASSERT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 0, 0, 0, 3, 0}, nullptr, &blocks).taskStatus,
              kSCSITaskStatus_GOOD);
    std::vector<UInt8> open = Ask(*drive, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0});
    EXPECT_EQ(open[2], 1);
    EXPECT_EQ(open[6] & 0xC0, 0x80) << "reserved, no longer blank";
    EXPECT_EQ(ReadBE32(open.data() + 12), 3u);

    MmcSimCapabilities older;
    older.mmc3 = false;
    auto mmc1 = MakeDrive(MmcSimMedium::CDR, {}, older);
    // The older drive answers with 28 bytes although 36 are allowed.
    EXPECT_EQ(Ask(*mmc1, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 36, 0}).size(), 28u);
}
