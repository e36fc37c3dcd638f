/*
 * Checks how CTOC reads a full TOC reply into tracks and sessions and answers questions about
 * them. The helpers build the reply byte by byte, and InitializeFromDeviceTOC parses it, taking
 * the addresses as BCD or as plain binary according to its third argument. Addresses become block
 * numbers by counting 75 frames a second and 60 seconds a minute and subtracting 150, so 00:02:00
 * is block 0. Other tests cover the search for the track at a block, DVD tables, flushing, and
 * replies that are cut short or hold too much.
 */
#include "src/audio/CTOC.h"

#include "base/Endian.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Descriptor {
    UInt8 session, adrControl, point, pmin, psec, pframe;
};

// A full TOC reply (format 2) holding the descriptors.
std::vector<char> FullTOC(const std::vector<Descriptor>& descriptors) {
    // The four header bytes are a length, filled in below, and the first and last session; the
    // latter stays 1 even when the descriptors reach session 2.
    std::vector<char> reply = {0, 0, 1, 1};
    for (const Descriptor& d : descriptors) {
        char bytes[11] = {char(d.session), char(d.adrControl), 0, char(d.point), 0, 0, 0, 0,
                          char(d.pmin), char(d.psec), char(d.pframe)};
        reply.insert(reply.end(), bytes, bytes + 11);
    }
    // The length field does not count its own two bytes: one descriptor makes a reply of 4 + 11 =
    // 15 bytes and a length of 13.
    WriteBE16(reply.data(), UInt16(reply.size() - 2));
    return reply;
}

// A CD Extra disc in BCD: audio tracks 1 to 10 in session 1 (a minute each,
// from 00:02:00), its lead-out at 10:02:00; data track 11 in session 2 at
// 12:34:00, its lead-out at 20:00:00.
std::vector<char> CDExtra() {
    std::vector<Descriptor> d = {{1, 0x10, 0xA0, 0x01, 0x00, 0x00}, {1, 0x10, 0xA1, 0x10, 0x00, 0x00},
                                 {1, 0x10, 0xA2, 0x10, 0x02, 0x00}, {1, 0x10, 0xB0, 0x12, 0x32, 0x00}};
    for (int t = 1; t <= 10; ++t) {
        // Point and minute are both BCD, so track 10 is written as 0x10, and its minute 9 as 0x09.
        UInt8 minute = UInt8(t - 1);
        d.push_back({1, 0x10, UInt8(t == 10 ? 0x10 : t), UInt8((minute / 10) << 4 | minute % 10), 0x02, 0x00});
    }
    d.push_back({2, 0x14, 0xA0, 0x11, 0x20, 0x00});
    d.push_back({2, 0x14, 0xA2, 0x20, 0x00, 0x00});
    d.push_back({2, 0x14, 0x11, 0x12, 0x34, 0x00});
    return FullTOC(d);
}

TEST(CTOC, CDExtraSessionsEndAtTheirLeadOuts) {
    std::vector<char> reply = CDExtra();
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), false, 7);
    ASSERT_EQ(toc.NumTracks(), 11);
    EXPECT_EQ(toc.NumSessions(), 2);
    // This is the second value of session 2's 0xA0 descriptor; the one in session 1 holds 0.
    EXPECT_EQ(toc.DiscType(), 0x20);
    EXPECT_EQ(toc.CallerValue(), 7);
    EXPECT_EQ(toc.TrackStart(1), 0);
    EXPECT_EQ(toc.Track(10).track, 10);
    EXPECT_EQ(toc.TrackSize(9), 4500);
    // Track 10 ends at session 1's lead-out (10:02:00), not at track 11.
    EXPECT_EQ(toc.TrackSize(10), 4500);
    EXPECT_EQ(toc.LeadOutStart(1), 45000);
    EXPECT_EQ(toc.TrackStart(11), 12 * 4500 + 34 * 75 - 150);
    EXPECT_EQ(toc.DiscSize(), 20 * 4500 - 150);
    // Taken from the 0xB0 descriptor at 12:32:00, which makes 54000 + 2400 - 150 = 56250.
    EXPECT_EQ(toc.LeadOutLimit(), 12 * 4500 + 32 * 75 - 150);
    EXPECT_EQ(toc.NumAudioTracksInSession(2), 0);
    EXPECT_EQ(toc.NumDataTracksInSession(2), 1);
    EXPECT_EQ(toc.FirstAudioTrackNumInSession(2), 0);
    EXPECT_EQ(toc.FirstTrackNumInSession(2), 11);
    EXPECT_EQ(toc.LastTrackNumInSession(1), 10);
    EXPECT_TRUE(toc.IsAudioSession(1));
    EXPECT_TRUE(toc.IsDataSession(2));
    EXPECT_EQ(toc.SessionSize(1), 45000);
    EXPECT_EQ(toc.LeadOutStart(3), 0);
    EXPECT_EQ(toc.LeadOutStart(-1), 0);
    // A session that does not exist gives first track 1 and last track 0, so a loop from first to
    // last runs zero times.
    EXPECT_EQ(toc.FirstTrackNumInSession(5), 1);
    EXPECT_EQ(toc.LastTrackNumInSession(5), 0);
}

TEST(CTOC, FindsTracksAndPregaps) {
    std::vector<char> reply = CDExtra();
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), false, 0);
    long offset = 0;
    // A block in a pregap belongs to the track that follows, with a negative offset counted from
    // that track's start.
    EXPECT_EQ(toc.FindTrack(-75, &offset), 1);
    EXPECT_EQ(offset, -75);
    EXPECT_EQ(toc.FindTrack(4500 + 10, &offset), 2);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(toc.FindTrack(toc.TrackStart(11) - 1, &offset), 11);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(toc.FindTrack(toc.DiscSize(), &offset), 0);
    // Session 1 ends at 45000 and track 11 starts at 56400, so 46000 belongs to no track. The
    // offset pointer may be null.
    EXPECT_EQ(toc.FindTrack(46000, nullptr), 0) << "between the sessions";
}

TEST(CTOC, PlainAddressesReachIntoTheLeadIn) {
    // Hexadecimal: track 1 at 99:59:74 (lead-in), track 2 at 00:02:00.
    std::vector<char> reply = FullTOC({{1, 0x14, 1, 99, 59, 74}, {1, 0x14, 2, 0, 2, 0}, {1, 0x14, 0xA2, 0, 3, 0}});
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), true, 0);
    ASSERT_EQ(toc.NumTracks(), 2);
    // 99:59:74 is frame 449999, and less 150 that is 449849. Addresses wrap at 100 minutes, or
    // 450000 frames, which makes it -151, so track 1 runs 151 blocks up to block 0.
    EXPECT_EQ(toc.TrackStart(1), -151);
    EXPECT_EQ(toc.TrackSize(1), 151);
    EXPECT_EQ(toc.TrackSize(2), 75);
}

TEST(CTOC, CDIWithoutTracksAndDVD) {
    std::vector<char> reply = FullTOC({{1, 0x14, 0xA0, 1, 0x10, 0}});
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), false, 0);
    // With only a 0xA0 descriptor and no track, the table still gets one data track, of size 0.
    ASSERT_EQ(toc.NumTracks(), 1);
    EXPECT_EQ(toc.NumSessions(), 1);
    EXPECT_TRUE(toc.IsDataTrack(1));
    EXPECT_EQ(toc.TrackSize(1), 0);

    toc.CreateDVDTOC(2295104);
    EXPECT_TRUE(toc.IsDVD());
    EXPECT_EQ(toc.DiscSize(), 2295104);
    // Flushing must clear the DVD state along with the tracks, since the same object is filled
    // again for other discs.
    toc.Flush();
    EXPECT_FALSE(toc.IsDVD());
    EXPECT_EQ(toc.NumTracks(), 0);
    EXPECT_EQ(toc.DiscSize(), 0);
    EXPECT_EQ(toc.MediaKind(), CTOC::kUnknownMedia);
}

// More track descriptors than a disc holds, and a reply claiming more bytes
// than the buffer has: the table stops at 99 tracks and at the buffer's end.
TEST(CTOC, RepliesAreReadWithinTheirBuffersAndTheTable) {
    // The numbers run from 1 to 153 and stay below 0xA0, so each descriptor counts as a track and
    // not as a special point.
    std::vector<Descriptor> many;
    for (int t = 1; t <= 0x99; ++t)
        many.push_back({1, 0x14, UInt8(t), UInt8(t / 2), UInt8(t % 2 * 30), 0});
    std::vector<char> reply = FullTOC(many);
    CTOC toc;
    toc.InitializeFromDeviceTOC(reply.data(), long(reply.size()), true, 0);
    EXPECT_EQ(toc.NumTracks(), CTOC::kMaxTracks);

    WriteBE16(reply.data(), 0xFFFF);
    // The length field now claims 65535 bytes, but the buffer is given as 42: the header, three
    // whole descriptors and five bytes of a fourth, which is dropped.
    toc.InitializeFromDeviceTOC(reply.data(), 4 + 11 * 3 + 5, true, 0);
    EXPECT_EQ(toc.NumTracks(), 3);
    // Too short for the header: the result is an empty table, with the three tracks of the
    // previous call gone.
    toc.InitializeFromDeviceTOC(reply.data(), 3, true, 0);
    EXPECT_EQ(toc.NumTracks(), 0);
}

} // namespace
