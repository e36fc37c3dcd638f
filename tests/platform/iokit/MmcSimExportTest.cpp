// The emulated recorder's disc leaves as files that outside tools read: the
// ISO file by isoinfo and xorriso, the bin/cue pair by bchunk.
#include "MmcSimTestSupport.h"

#include <cstring>

namespace {

constexpr UInt8 kTAO = 1;

std::vector<UInt8> Bytes(const std::string& text) {
    return std::vector<UInt8>(text.begin(), text.end());
}

// Checks a mode 1 sector's codes by their defining properties rather than
// by encoding again: the EDC, taken over the data and itself, leaves no
// remainder; every P column and Q diagonal of each byte plane, read as a
// code word over GF(2^8), has zero syndromes for the roots 1 and alpha.
struct Syndromes {
    // Doubling exp to two periods lets Times add a log of at most 254 to a reduced power of at
    // most 254, 508 together, without a second modulo. log[0] stays unset because zero has no
    // logarithm, so Times must test for zero before it looks there.
    UInt8 exp[512], log[256];
    Syndromes() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = exp[i + 255] = UInt8(x);
            log[x] = UInt8(i);
            // Multiplying by alpha is a left shift, brought back to eight bits by 0x11D when the
            // top bit falls out: 0x80 becomes 0x100 ^ 0x11D = 0x1D.
            x = (x << 1) ^ (x & 0x80 ? 0x11D : 0);
        }
    }
    UInt8 Times(UInt8 a, int power) const { return a ? exp[log[a] + power % 255] : 0; }
    // Both sums treat the word as a polynomial whose last byte is the constant term: s0 is its
    // value at 1, s1 its value at alpha. In a 26-byte column the first byte is weighted by
    // alpha^25 and the last by 1, so callers must push bytes in code word order, parity last.
    bool CodeWordHolds(const std::vector<UInt8>& word) const {
        UInt8 s0 = 0, s1 = 0;
        for (std::size_t i = 0; i < word.size(); ++i) {
            s0 ^= word[i];
            s1 ^= Times(word[i], int(word.size() - 1 - i));
        }
        return s0 == 0 && s1 == 0;
    }
    bool Mode1SectorHolds(const UInt8* sector) const {
        UInt32 crc = 0;
        // 2068 bytes are 12 of sync, 4 of header, 2048 of user data and the 4 of the EDC itself.
        // Bits go in lowest first, and the register starts at zero, without which a good sector
        // would not end at zero.
        for (int i = 0; i < 2068; ++i) {
            crc ^= sector[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (crc & 1 ? 0xD8018001u : 0);
        }
        if (crc != 0) return false;
        const UInt8* words = sector + 12;
        for (int plane = 0; plane < 2; ++plane) {
            // The parity leaves out the sync pattern, so word 0 begins at the header. Plane 0
            // takes the even bytes of the 16-bit words and plane 1 the odd ones.
            auto at = [&](int word) { return words[2 * word + plane]; };
            for (int column = 0; column < 43; ++column) {
                std::vector<UInt8> p;
                for (int row = 0; row < 26; ++row)
                    p.push_back(at(43 * row + column));
                if (!CodeWordHolds(p)) return false;
            }
            for (int diagonal = 0; diagonal < 26; ++diagonal) {
                std::vector<UInt8> q;
                // A step of 44 words goes one row down and one column right in the 43 by 26 grid,
                // wrapping at 1118. Diagonal 1 starts at word 43, goes on to 87, and its step 25
                // lands on 1143 - 1118 = 25. The grid includes the P rows, so Q covers them too.
                for (int step = 0; step < 43; ++step)
                    q.push_back(at((44 * step + 43 * diagonal) % 1118));
                q.push_back(at(1118 + diagonal));
                q.push_back(at(1144 + diagonal));
                if (!CodeWordHolds(q)) return false;
            }
        }
        return true;
    }
};

} // namespace

class MmcSimExportTest : public MmcSimTest {
protected:
    // A CD-R with an ISO 9660 data track and an audio track after it, in one closed session.
    std::shared_ptr<MmcSimDrive> WriteMixedDisc() {
        RunCommand("mkdir -p '" + Path("tree") + "' && printf 'hello from the recorder\\n' > '" +
                   Path("tree/hello.txt") + "'");
        int status = -1;
        RunCommand("genisoimage -quiet -R -J -V KAVORTEST -o '" + Path("source.iso") + "' '" + Path("tree") +
                       "'",
                   &status);
        EXPECT_EQ(status, 0) << "genisoimage";
        fImage = ReadFile("source.iso");
        // The block count further down is a plain division, which would silently drop a partial
        // last sector.
        EXPECT_EQ(fImage.size() % 2048, 0u);

        auto drive = MakeDrive(MmcSimMedium::CDR);
        EXPECT_EQ(SelectWritePage(*drive, kTAO, 4, kMmcSimMode1).taskStatus, kSCSITaskStatus_GOOD);
        std::vector<UInt8> data = Bytes(fImage);
        UInt16 blocks = UInt16(data.size() / 2048);
        EXPECT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 0, 0, UInt8(blocks >> 8), UInt8(blocks), 0}, nullptr, &data)
                      .taskStatus,
                  kSCSITaskStatus_GOOD);
        EXPECT_EQ(Send(*drive, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);

        EXPECT_EQ(SelectWritePage(*drive, kTAO, 0, kMmcSimRaw2352).taskStatus, kSCSITaskStatus_GOOD);
        fAudio.resize(75 * 2352);
        // Adding the sector number makes sector n begin with n * 113 modulo 256. As 113 is odd, no
        // two of the 75 sectors begin alike, and a swapped or shifted sector shows up.
        for (std::size_t i = 0; i < fAudio.size(); ++i)
            fAudio[i] = UInt8(i * 13 + i / 2352);
        UInt32 next = NextWritable(*drive);
        // The audio track starts 227 blocks after the data: two of run-out and a gap of 150 + 75.
        // That is the 00:03:02 which the cue sheet test expects as pregap.
        EXPECT_EQ(next, blocks + 2 + 150 + 75u);
        EXPECT_EQ(Send(*drive, {0x2A, 0, 0, 0, UInt8(next >> 8), UInt8(next), 0, 0, 75, 0}, nullptr, &fAudio)
                      .taskStatus,
                  kSCSITaskStatus_GOOD);
        EXPECT_EQ(Send(*drive, {0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
        return drive;
    }

    std::string fImage;
    std::vector<UInt8> fAudio;
};

TEST_F(MmcSimExportTest, IsoFileHoldsTheDataTrackThatIsoinfoAndXorrisoRead) {
    auto drive = WriteMixedDisc();
    std::string error;
    ASSERT_TRUE(drive->ExportISO(Path("out.iso"), &error)) << error;
    // Equality also proves that the run-out blocks and the audio track stay out of the ISO file.
    EXPECT_EQ(ReadFile("out.iso"), fImage);

    int status = -1;
    std::string info = RunCommand("isoinfo -d -i '" + Path("out.iso") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Volume id: KAVORTEST"), std::string::npos) << info;
    std::string listing =
        RunCommand("xorriso -indev '" + Path("out.iso") + "' -find / -name hello.txt 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listing.find("/hello.txt"), std::string::npos) << listing;

    auto audioOnly = MakeDisc(MmcSimMedium::CDR, "session 1 closed\ntrack 1 0 75 0 1 2 0 0\n");
    EXPECT_FALSE(audioOnly->ExportISO(Path("none.iso"), &error));
    EXPECT_NE(error.find("no data track"), std::string::npos) << error;
}

TEST_F(MmcSimExportTest, BinCueOfRawSectorsThatBchunkSplitsIntoTracks) {
    auto drive = WriteMixedDisc();
    std::string error;
    ASSERT_TRUE(drive->ExportBinCue(Path("disc.bin"), Path("disc.cue"), &error)) << error;
    UInt32 dataBlocks = UInt32(fImage.size() / 2048);
    std::string bin = ReadFile("disc.bin");
    ASSERT_EQ(bin.size(), (dataBlocks + 75) * 2352u);
    const UInt8 sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::memcmp(bin.data() + 2352 * 16, sync, 12), 0);
    // The header counts from two seconds before block 0, so block 16 is frame 166, or 2 seconds
    // and 16 frames, with each field in BCD.
    EXPECT_EQ((std::vector<UInt8>(bin.begin() + 2352 * 16 + 12, bin.begin() + 2352 * 16 + 16)),
              (std::vector<UInt8>{0x00, 0x02, 0x16, 0x01}))
        << "block 16 at 00:02:16, mode 1";
    Syndromes codes;
    for (UInt32 block = 0; block < dataBlocks; ++block)
        ASSERT_TRUE(codes.Mode1SectorHolds(reinterpret_cast<const UInt8*>(bin.data()) + 2352 * block))
            << block;
    // One flipped bit in the user data has to be noticed, or the loop above would prove nothing.
    std::string damaged = bin.substr(0, 2352);
    damaged[700] ^= 0x01;
    EXPECT_FALSE(codes.Mode1SectorHolds(reinterpret_cast<const UInt8*>(damaged.data())));

    std::string cue = ReadFile("disc.cue");
    EXPECT_NE(cue.find("FILE \"disc.bin\" BINARY"), std::string::npos) << cue;
    // The data track's two run-out blocks are not in the bin: the gap the
    // sheet names holds them as well as the pause.
    EXPECT_NE(cue.find("TRACK 02 AUDIO\n    PREGAP 00:03:02"), std::string::npos) << cue;

    int status = -1;
    std::string out = RunCommand("cd '" + Path() + "' && bchunk -w disc.bin disc.cue track 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(ReadFile("track01.iso"), fImage) << out;
    std::string wav = ReadFile("track02.wav");
    ASSERT_EQ(wav.size(), 44 + fAudio.size()) << out;
    // The samples come back unswapped behind the 44-byte WAV header, so the bin holds them in the
    // byte order in which the host wrote them.
    EXPECT_EQ(std::memcmp(wav.data() + 44, fAudio.data(), fAudio.size()), 0);
}
