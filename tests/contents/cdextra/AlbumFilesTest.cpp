// Album content files made by a script: the reader's items per language and
// track, its lyrics, damaged files, and the CD Extra information files made
// from them as a public reader finds them on the written tree.
#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/cdextra/CCDplus.h"
#include "src/contents/cdextra/CQuACReader.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/tracks/CXATrack.h"
#include "tests/support/TestPaths.h"

#include <cstring>
#include <memory>

namespace {

using namespace contentstest;

// Reads album content files made by a script, first directly through the reader and then through
// the CD Extra files built from them. For the latter, a test fills a builder's tree, WriteTree
// sends it through the real writing pipeline into the session recorder, and the recorded sectors
// are cut down to a plain 2048-byte image that outside tools can read. The tree must have its
// names and layout before it is written; a test that has already finished its layout asks for it
// to be kept. Handles passed to Text are disposed of there and must not be used again.
std::string Text(Handle h) {
    if (!h) return "<none>";
    std::string s(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

// A track of the tree a test made, written through the pipeline.
class TreeContent : public CTrackData {
public:
    // keepLayout: the tree was laid out by the test already.
    explicit TreeContent(CISOBuilder* builder, bool keepLayout = false) : fBuilder(builder), fKeepLayout(keepLayout) {}
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fBuilder->GetNumSectors(); }
    short GetSectorSize() override { return fBuilder->GetSectorSize(); }
    void PrepareToWrite(CProgressIndicator*) override {
        // A new layout could move files whose places have already been written into other files,
        // so a finished tree is not laid out again.
        if (!fKeepLayout) fBuilder->CreateLayout();
        fBuilder->PrepareToBuild();
    }
    void ReadChunk(CChunk* chunk) override {
        // The chunk that begins at sector 0 brings the build thread into being, once per write.
        // The thread is resumed only after that chunk has been through the queue calls.
        CBuildThread* thread = chunk->FirstSector() == 0 ? CreateBuildThread(fBuilder) : nullptr;
        chunk->PushQueue(fBuildQueue);
        chunk->PopQueue();
        if (thread) thread->Resume();
    }

private:
    // Borrowed: the tests hold the builder in a unique_ptr that outlives the write.
    CISOBuilder* fBuilder;
    bool fKeepLayout;
};

class AlbumFilesTest : public ContentsTest {
protected:
    // Album files of those kinds in the test's folder, named KIND.quac.
    void MakeAlbums(const std::string& kinds) {
        int status = 0;
        // The kinds are passed unquoted so that a list separated by blanks reaches the script as
        // several arguments. Error output is joined in to show in a failure.
        std::string out = RunCommand("python3 '" + kavortest::SourceDir() + "/tests/contents/cdextra/make_quac.py' '" +
                                         fFolder + "' " + kinds + " 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
    }
    std::string MakeAlbum(const std::string& kind) {
        MakeAlbums(kind);
        return kind + ".quac";
    }
    // The tree written as a 2048-byte image; isoinfo reads its files.
    void WriteTree(CISOBuilder* builder, const std::string& name, bool keepLayout = false) {
        // Sectors of an earlier write would otherwise stay in the recorder, and one test writes
        // its tree twice.
        fSessionRecorder.fSectors.clear();
        if (!keepLayout) {
            ASSERT_EQ(builder->CreateISONames(0, true), noErr);
        }
        auto* content = new TreeContent(builder, keepLayout);
        pipetest::PipelineDisc disc;
        disc.AddTrack(new CXATrack(content), 32000);
        disc.PrepareToWrite();
        // The sizes are asked for after PrepareToWrite, which is where a tree not yet laid out
        // gets its layout.
        const long sectors = content->GetNumSectors();
        const short size = content->GetSectorSize();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
        const std::string written = fSessionRecorder.Image(0, sectors);
        std::string image;
        // Picks the 2048 bytes of user data out of each sector. In a 2352-byte sector they follow
        // 24 bytes of sync, header and subheader; in other sizes they are taken from the end, so a
        // 2048-byte sector starts at 0 and a 2056-byte one at 8. An incomplete last sector is left
        // out.
        for (size_t at = 0; at + size_t(size) <= written.size(); at += size_t(size))
            image += written.substr(at + (size == 2352 ? 24 : size_t(size) - 2048), 2048);
        WriteFile(name, image);
    }
    std::string Extract(const std::string& image, const std::string& path) {
        return RunCommand("isoinfo -i '" + Path(image) + "' -x '" + path + "' 2>/dev/null");
    }
    // The packets of a SUB_INFO file: id and data.
    static std::vector<std::pair<int, std::string>> Packets(const std::string& file) {
        std::vector<std::pair<int, std::string>> packets;
        // The packet count is at byte 44 and the first packet at 46.
        const size_t count = ReadBE16(file.data() + 44);
        size_t at = 46;
        for (size_t i = 0; i < count && at + 2 <= file.size(); ++i) {
            // The cast matters: a length of 255 in a signed char would turn negative.
            const size_t length = UInt8(file[at + 1]);
            packets.emplace_back(UInt8(file[at]), file.substr(at + 2, length));
            // Packets start at even distances, so odd data is followed by a pad byte: 45 bytes of
            // data advance by 2 + 45 + 1 = 48.
            at += 2 + length + (length & 1);
        }
        return packets;
    }
};

TEST_F(AlbumFilesTest, TheReaderFindsEachItemOfEachLanguageAndTrack) {
    CQuACReader reader(Spec(MakeAlbum("album")));
    EXPECT_EQ(reader.GetNumCountries(), 2);
    // The code is two characters without a closing zero, so strings are made from it with an
    // explicit length.
    char code[2];
    reader.GetCountryCode(1, code);
    EXPECT_EQ(std::string(code, 2), "en") << "US is reported as en";
    reader.GetCountryCode(2, code);
    EXPECT_EQ(std::string(code, 2), "fr");
    EXPECT_EQ(reader.GetNumDiscs(), 2);
    EXPECT_EQ(reader.GetDiscNum(), 1);
    // The title is longer than the 255 bytes one packet can hold, which the test of the
    // information files relies on.
    EXPECT_EQ(Text(reader.GetAlbumTitle()).size(), 300u);
    EXPECT_EQ(Text(reader.GetAlbumPublisher()), "Label One");
    EXPECT_EQ(reader.GetNumTracks(), 2);
    EXPECT_EQ(Text(reader.GetTrackTitle(1)), "First Song");
    EXPECT_EQ(Text(reader.GetTrackTitle(1)), "First Song") << "asked twice";
    EXPECT_EQ(Text(reader.GetTrackPublisher(1)), "Track Publisher");
    EXPECT_EQ(Text(reader.GetTrackTitle(2)), "Second Song");
    EXPECT_TRUE(reader.HasTrackMIDIData(2));
    EXPECT_FALSE(reader.HasTrackMIDIData(1));
    EXPECT_EQ(reader.GetTrackTempo(1), 0x78);
    EXPECT_EQ(reader.GetTrackKey(2), 5);
    // The album part has no genres: the first of the file is the track's.
    EXPECT_EQ(reader.GetNumAlbumGenres(), 2);
    EXPECT_EQ(reader.GetAlbumGenre(2), 7);
    unsigned char encoding[32];
    ASSERT_TRUE(reader.GetAlbumEncoding(encoding));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(encoding), 8), "ENCOENCO");
    unsigned long time = 0;
    // Each call hands out the next line of the track's lyrics and its time in milliseconds, then
    // null after the last. The reader remembers its place, and asking for another track resets it.
    EXPECT_EQ(Text(reader.GetLyrics(1, &time)), "Hello there");
    EXPECT_EQ(time, 61999u);
    EXPECT_EQ(Text(reader.GetLyrics(1, &time)), "Second line");
    EXPECT_EQ(time, 1000u);
    EXPECT_EQ(reader.GetLyrics(1, &time), nullptr);
    EXPECT_EQ(reader.GetLyrics(2, &time), nullptr);
    EXPECT_EQ(Text(reader.GetLyrics(1, &time)), "Hello there") << "another track and back starts over";
    // Languages are numbered from 1. The choice affects later calls, so everything above was read
    // in the first language.
    reader.SetCountry(2);
    EXPECT_EQ(Text(reader.GetAlbumTitle()), "Deuxieme Album");
    EXPECT_EQ(Text(reader.GetAlbumPublisher()), "<none>") << "'publ' is a track's publisher";
    EXPECT_EQ(Text(reader.GetTrackTitle(2)), "Seconde");
}

// Damage may be noticed at different steps, so one try block covers opening the file, asking for
// the language codes and walking the lyrics. Wherever it is found, the result must be one
// exception with code 1 and exactly one new alert naming the file.
TEST_F(AlbumFilesTest, DamagedAlbumFilesAreRefused) {
    MakeAlbums("zero-size lang-outside short-lyric bad-code many-languages");
    for (const char* kind : {"zero-size", "lang-outside", "short-lyric", "bad-code", "many-languages"}) {
        const std::string name = std::string(kind) + ".quac";
        const size_t before = fAlerts.Shown().size();
        // Stays 0 if nothing is thrown, which the comparison with 1 below reports as a failure.
        int error = 0;
        try {
            CQuACReader reader(Spec(name));
            char code[2];
            unsigned long time = 0;
            for (unsigned short i = 1; i <= reader.GetNumCountries(); ++i)
                reader.GetCountryCode(i, code);
            // Stops at null after the last line; the lines before a damaged one still have to be
            // disposed of.
            while (Handle lyric = reader.GetLyrics(1, &time))
                DisposeHandle(lyric);
        } catch (const LException& e) {
            error = int(e.GetErrorCode());
        }
        EXPECT_EQ(error, 1) << kind;
        EXPECT_EQ(fAlerts.Shown().size(), before + 1) << kind;
        EXPECT_TRUE(fAlerts.AnyTextContains("“" + name + "” is not an album content file")) << kind;
    }
    WriteFile("text.quac", std::string(100, 'x'));
    EXPECT_THROW(CQuACReader(Spec("text.quac")), LException);
}

TEST_F(AlbumFilesTest, TheInformationFilesOfTheAlbumAreMadeIntoTheTree) {
    if (RunCommand("command -v isoinfo") .empty()) GTEST_SKIP() << "isoinfo is missing";
    const std::string album = MakeAlbum("album");
    CQuACReader reader(Spec(album));
    std::unique_ptr<CISOBuilder> builder(CCDplus::CreateNewISOBuilder(nullptr));
    // Uses the builder and the reader by pointer, so it is declared after both and destroyed
    // before them.
    CCDplus files(builder.get(), &reader);
    // The second run works on the same builder and must give the same tree, so making the files
    // again may not leave doubles or stale contents.
    for (int run = 0; run < 2; ++run) {
        files.CreateFromQuAC();
        files.CheckAUTORUN();
        WriteTree(builder.get(), "tree.iso");
        const std::string listing = RunCommand("isoinfo -l -i '" + Path("tree.iso") + "' 2>&1");
        for (const char* name : {"INFO.CDP;1", "SUB_INFO.EN;1", "SUB_INFO.FR;1", "LYRICS01.EN;1", "TRACK02.MID;1",
                                 "AUTORUN.INF;1", "ALBUM.QUA;1", "PICTURES"})
            EXPECT_NE(listing.find(name), std::string::npos) << name << " run " << run << "\n" << listing;
        // Only what a track has is made: track 2 has no lyrics and track 1 no MIDI data.
        EXPECT_EQ(listing.find("LYRICS02"), std::string::npos);
        EXPECT_EQ(listing.find("TRACK01.MID"), std::string::npos);

        const std::string info = Extract("tree.iso", "/CDPLUS/INFO.CDP;1");
        ASSERT_EQ(info.size(), 2048u);
        EXPECT_EQ(info.substr(0, 12), "CD_PLUS 0100");
        EXPECT_EQ(info.substr(12, 16), "0123456789012345") << "the UPC cut to its field";
        // The disc fields repeat what the reader reports for this album: two discs in the set,
        // this one being the first, and then two languages whose codes stand ten bytes apart.
        EXPECT_EQ(ReadBE16(info.data() + 28), 2);
        EXPECT_EQ(ReadBE16(info.data() + 30), 1);
        EXPECT_EQ(int(info[32]), 2);
        EXPECT_EQ(info.substr(48, 2), "en");
        EXPECT_EQ(info.substr(58, 2), "fr");

        const std::string sub = Extract("tree.iso", "/CDPLUS/SUB_INFO.EN;1");
        ASSERT_GT(sub.size(), 46u);
        EXPECT_EQ(sub.substr(0, 12), "SUB_INFO0100");
        std::vector<int> ids;
        std::vector<size_t> titles;
        for (const auto& [id, data] : Packets(sub)) {
            ids.push_back(id);
            // Keeps the sizes of the first four title packets, under either id, since later tracks
            // have titles of their own.
            if ((id == 0x02 || id == 0x06) && titles.size() < 4) titles.push_back(data.size());
        }
        // A packet's length is a single byte, so 300 bytes are split into 255 and 45.
        EXPECT_EQ(titles, (std::vector<size_t>{255, 45, 255, 45})) << "a 300-byte title in two packets, twice";
        EXPECT_EQ(ids.front(), 0x01);
        for (int id : {0x30, 0x41, 0x21, 0x40, 0x42, 0x43, 0x0E})
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << std::hex << id;

        const std::string lyrics = Extract("tree.iso", "/CDPLUS/LYRICS01.EN;1");
        ASSERT_GT(lyrics.size(), 50u);
        EXPECT_EQ(lyrics.substr(0, 12), "LYRICS  0100");
        EXPECT_EQ(ReadBE16(lyrics.data() + 44), 2);
        EXPECT_EQ(int(UInt8(lyrics[46])), 11);
        // The time is stored as minutes, seconds and frames in BCD. 61,999 ms is 1 min 1 s and 999
        // ms; 0.999 * 75 is 74.9, cut to 74, because rounding up would give frame 75, which does
        // not exist.
        EXPECT_EQ(lyrics.substr(47, 3), std::string("\x01\x01\x74", 3)) << "61,999 ms";
        EXPECT_EQ(lyrics.substr(50, 11), "Hello there");
        EXPECT_EQ(Extract("tree.iso", "/AUTORUN.INF;1"), "[autorun]\r\n");
    }
}

TEST_F(AlbumFilesTest, TheFinishedFilesNameThePlacesOfTheirFiles) {
    const std::string album = MakeAlbum("album");
    CQuACReader reader(Spec(album));
    std::unique_ptr<CISOBuilder> builder(CCDplus::CreateNewISOBuilder(nullptr));
    CCDplus files(builder.get(), &reader);
    files.CreateFromQuAC();
    files.CheckAUTORUN();
    // 5000 bytes spread over three sectors, so the picture is a file of more than one sector.
    Handle jacket = NewHandleClear(5000);
    ASSERT_EQ(builder->AddMemoryFile(files.GetPICTURESdir(), TCFString("JACKET01.00J"), jacket, true, nullptr), noErr);
    ASSERT_TRUE(files.CheckPictureIntegrity());
    // The order counts here: names first, then the layout, then the two finishing steps with the
    // build prepared again between them. WriteTree is told to keep the layout, so the places
    // written into the files still hold on the image.
    ASSERT_EQ(builder->CreateISONames(0, true), noErr);
    builder->PrepareToBuild();
    files.FinishCDplusFirst();
    builder->PrepareToBuild();
    files.FinishCDplusSecond();
    WriteTree(builder.get(), "finished.iso", true);
    int status = 0;
    const std::string out = RunCommand("python3 '" + kavortest::SourceDir() + "/tests/contents/cdextra/check_cdplus.py' '" +
                                           Path("finished.iso") + "' 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << out;
    // Searching backwards from position 0 matches only at the very start, so this asks whether the
    // output begins with "ok ".
    EXPECT_EQ(out.rfind("ok ", 0), 0u) << out;
    // Skips the three characters of "ok " to read the number behind them.
    EXPECT_GE(std::atoi(out.c_str() + 3), 9) << "INFO.CDP, two SUB_INFO files, lyrics, MIDI, jackets and stills";
}

// INFO.CDP has a fixed place at sector 75, so a tree whose directories reach past it cannot be
// finished. The test fills the tree with folders until that happens and expects an exception and
// an alert, not a misplaced file.
TEST_F(AlbumFilesTest, DirectoriesPastSector75LeaveNoRoomForINFOCDP) {
    const std::string album = MakeAlbum("album");
    CQuACReader reader(Spec(album));
    std::unique_ptr<CISOBuilder> builder(CCDplus::CreateNewISOBuilder(nullptr));
    CCDplus files(builder.get(), &reader);
    files.CreateFromQuAC();
    // Each folder takes a directory sector of its own.
    for (int i = 0; i < 80; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "FOLDER%02d", i);
        ASSERT_EQ(builder->AddDirectory(0, TCFString(name), nullptr, nullptr), noErr);
    }
    ASSERT_EQ(builder->CreateISONames(0, true), noErr);
    builder->PrepareToBuild();
    // Makes sure that the folders really pushed the directories past the limit; otherwise the
    // error expected below would have no cause.
    ASSERT_GT(builder->GetNumDirectorySectors(), 75);
    int error = 0;
    // Only the finishing step is inside the try, so an exception from building the tree is not
    // mistaken for the expected one.
    try {
        files.FinishCDplusFirst();
    } catch (const LException& e) {
        error = int(e.GetErrorCode());
    }
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(fAlerts.AnyTextContains("INFO.CDP must start at sector 75"));
}

} // namespace
