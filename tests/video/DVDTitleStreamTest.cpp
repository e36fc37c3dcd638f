// A movie title's stream made while it is read: whatever order its pieces
// are read in, it gives the bytes one multiplexing run writes, and a stream
// whose files are gone fails instead of waiting.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/threads/LXThread.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/streams/CMuxerOutput.h"
#include "src/video/disc/CDVDTitleStream.h"
#include "src/video/disc/CDVDTitleVOBPiece.h"
#include "src/video/dvd/CMPEGStillEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// These tests compare CDVDTitleStream, which multiplexes a title while it is read, with a
// reference that CDVDRemuxer writes to memory in one run. Title builds the video, an empty sound
// file and numbered navigation packs once, then hands each stream its own copies, because a stream
// deletes its files when it goes. ReadPiece reads one piece of the title through CDVDTitleVOBPiece
// in chunks of a given size, and the tests match the bytes against the reference. Memory is the
// sink for the reference: it appends whatever the multiplexer puts and reports 0 for success.
class Memory : public CMuxerOutput {
public:
    long PutData(const void* data, long count) override {
        bytes.insert(bytes.end(), static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + count);
        return 0;
    }
    std::vector<unsigned char> bytes;
};

// Fills the nth sector asked for with the byte n, wrapping at 256: the 257th again holds 1. The
// pack file given to the streams follows the same rule, so a pack out of place shows up as a
// difference.
class Packs : public CMediaMuxerNV_PCKClient {
public:
    bool GetNV_PCK_Data(unsigned char* sector) override {
        std::fill(sector, sector + 2048, static_cast<unsigned char>(++fCount));
        return true;
    }

private:
    int fCount = 0;
};

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Title {
    Title() : folder(testing::TempDir() + "/title-stream-" + std::to_string(getpid())) {
        const OSStatus threads = LXThread::Init();
        // Every test makes a Title, so the thread library may be initialised more than once in a
        // process; -50 is accepted for that as well as noErr.
        EXPECT_TRUE(threads == noErr || threads == -50);
        std::filesystem::create_directories(folder);
        // Half a minute of stills without sound: more than the stream buffers.
        std::vector<unsigned char> video;
        // 750 frames at PAL's 25 a second are 30 seconds. The luma runs from 16 to 215 and starts
        // over, so neighbouring frames differ, while 128 keeps the chroma neutral.
        for (int n = 0; n < 750; ++n) {
            std::vector<uint8_t> y(720 * 576, uint8_t(16 + n % 200)), c(720 * 576 / 4, 128);
            const std::vector<unsigned char> frame = CMPEGStillEncoder::Encode(y, c, c, 720, 576, true);
            video.insert(video.end(), frame.begin(), frame.end());
        }
        WriteFile(folder + "/v.m2v", video);
        WriteFile(folder + "/a.aud", {});
        std::vector<unsigned char> packs;
        // Sector n holds the byte n, counted from 1 just as Packs counts, which makes the file and
        // the live client interchangeable.
        for (int n = 1; n <= 4000; ++n) packs.insert(packs.end(), 2048, static_cast<unsigned char>(n));
        WriteFile(folder + "/p.nvd", packs);
        format.width = 720;
        format.height = 576;
        format.pal = true;
        CBigFile v(Spec("v.m2v"), false), a(Spec("a.aud"), false);
        v.Open(fsRdPerm);
        a.Open(fsRdPerm);
        Packs numbered;
        // The reference takes its packs from the client and the streams take theirs from p.nvd;
        // everything else that goes in is the same.
        CDVDRemuxer::Mux(v, a, format, reference, numbered, nullptr);
        v.Close();
        a.Close();
    }
    ~Title() { std::filesystem::remove_all(folder); }
    TFSSpec Spec(const char* name) const { return TFSSpec((folder + "/" + name).c_str()); }
    std::vector<SInt64> Pieces() const {
        // The cuts are sector numbers, not bytes. With 30000 sectors they are 0, 10000 and 30000:
        // two pieces, the second about twice as long as the first.
        const SInt64 sectors = SInt64(reference.bytes.size() / 2048);
        return {0, sectors / 3, sectors};
    }
    // A stream of copies of the files, which it takes over.
    std::shared_ptr<CDVDTitleStream> Stream() {
        // Each stream gets a prefix of its own, 1 for the first, so copy_file meets no existing
        // name and the originals stay for the next stream.
        const std::string n = std::to_string(++copies);
        for (const char* name : {"v.m2v", "a.aud", "p.nvd"})
            std::filesystem::copy_file(folder + "/" + name, folder + "/" + n + name);
        return std::make_shared<CDVDTitleStream>(Spec((n + "v.m2v").c_str()), Spec((n + "a.aud").c_str()),
                                                 Spec((n + "p.nvd").c_str()), format, Pieces());
    }
    int copies = 0;

    std::string folder;
    DVDSourceFormat format;
    Memory reference;
};

std::vector<unsigned char> ReadPiece(const std::shared_ptr<CDVDTitleStream>& stream, size_t j, long chunk) {
    const auto& cuts = stream->GetPieces();
    // The cuts count sectors of 2048 bytes, while the piece wants its start and length in bytes.
    CDVDTitleVOBPiece piece(stream, cuts[j] * 2048, (cuts[j + 1] - cuts[j]) * 2048);
    std::vector<unsigned char> bytes(size_t((cuts[j + 1] - cuts[j]) * 2048));
    piece.Open();
    // The last read is cut to what is left: 4096 bytes in chunks of 777 make five full reads and
    // one of 211.
    for (size_t at = 0; at < bytes.size(); at += size_t(chunk))
        piece.Read(bytes.data() + at, long(std::min(bytes.size() - at, size_t(chunk))));
    piece.Close();
    return bytes;
}

} // namespace

TEST(DVDTitleStreamTest, PiecesReadInAnyOrderGiveTheMultiplexedBytes) {
    Title title;
    // The title has to be larger than the stream's buffer, or it could be held whole and no order
    // of reading would put the stream to the test.
    ASSERT_GT(title.reference.bytes.size(), CDVDTitleStream::kBufferBytes);
    const std::vector<unsigned char> first(title.reference.bytes.begin(),
                                           title.reference.bytes.begin() + title.Pieces()[1] * 2048);
    const std::vector<unsigned char> second(title.reference.bytes.begin() + long(first.size()),
                                            title.reference.bytes.end());
    struct Case {
        const char* name;
        std::vector<size_t> order;
        long chunk;
    };
    // 777 does not divide 2048, so those reads straddle sectors. "backwards" starts in the middle
    // and then returns to the start; "twice" has to go back within the title for each repeat.
    const Case cases[] = {{"in order", {0, 1}, 65536}, {"odd reads", {0, 1}, 777}, {"backwards", {1, 0}, 32768},
                          {"twice", {0, 0, 1, 1}, 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream for each case, so that no case profits from what an earlier one left
        // buffered.
        auto stream = title.Stream();
        for (size_t j : c.order) EXPECT_TRUE(ReadPiece(stream, j, c.chunk) == (j == 0 ? first : second));
    }
}

TEST(DVDTitleStreamTest, AStoppedStreamGoesOnWhereItIsRead) {
    Title title;
    auto stream = title.Stream();
    // 100000 bytes are 48 sectors and 1696 bytes, so the read after the stop goes on in the middle
    // of a sector.
    std::vector<unsigned char> head(100000), rest(300000);
    stream->Read(head.data(), long(head.size()), 0);
    stream->Stop();
    stream->Read(rest.data(), long(rest.size()), SInt64(head.size()));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), title.reference.bytes.begin()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), title.reference.bytes.begin() + long(head.size())));
    // The length is the first offset past the end; even one byte from there throws.
    EXPECT_THROW(stream->Read(rest.data(), 1, stream->GetLength()), LException);
}

TEST(DVDTitleStreamTest, VanishedStreamsFailTheReadAndTheFilesGoWithTheStream) {
    Title title;
    auto stream = title.Stream();
    // The first stream's copies carry the prefix 1. The video goes before anything is read, so the
    // failure has to come out of the read itself.
    std::filesystem::remove(title.folder + "/1v.m2v");
    std::vector<unsigned char> bytes(4096);
    EXPECT_THROW(stream->Read(bytes.data(), long(bytes.size()), 0), LException);
    // This drops the test's own reference; the stream's remaining copies go with it, but not the
    // file they were copied from.
    stream.reset();
    EXPECT_FALSE(std::filesystem::exists(title.folder + "/1p.nvd"));
    EXPECT_FALSE(std::filesystem::exists(title.folder + "/1a.aud"));
    EXPECT_TRUE(std::filesystem::exists(title.folder + "/p.nvd"));
}
